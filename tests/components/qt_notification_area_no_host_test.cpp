// QtNotificationArea on a private Xvfb display without any tray host: no host is present, the
// add is refused and the tray icon reports it as its error (the main window then waits for one).

#include <gtest/gtest.h>

#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

#include "components/qt_notification_area.h"
#include "components/tray_icon.h"
#include "components/window_messages.h"
#include "tray_host_session.h"

namespace components {
namespace {

auto* const session = ::testing::AddGlobalTestEnvironment(new testsupport::TrayHostSession(false));

TEST(QtNotificationAreaWithoutHost, AddingRaisesTheTrayError) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    QtNotificationArea area;
    EXPECT_FALSE(area.HostPresent());
    QWidget form;
    QPixmap picture(32, 32);
    picture.fill(Qt::blue);

    auto* icon = new TrayIcon(&form, area);
    icon->SetIcon(QIcon(picture));
    icon->ReadState();
    icon->SetTipHelp(QStringLiteral("壁紙変更"));
    icon->SetVisible(true);
    try {
        icon->Loaded();
        FAIL() << "the icon was added without a notification area";
    } catch (const ENotifyIconError& error) {
        EXPECT_STREQ(error.what(), "タスクトレイにアイコンを登録できません。");
    }

    NotifyIconData record;
    record.uID = 77;
    record.uFlags = NIF_MESSAGE | NIF_ICON;
    record.hIcon = QIcon(picture);
    EXPECT_FALSE(area.Add(record));
    EXPECT_FALSE(area.Modify(record));
    EXPECT_FALSE(area.Delete(record));
}

}  // namespace
}  // namespace components
