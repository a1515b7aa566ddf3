// The tray icon on a real StatusNotifierItem host: lxqt-panel with its statusnotifier plugin, on a
// private Xvfb and a private session bus. Once the icon is registered, the test calls the item
// over D-Bus as a host does (service and path from the watcher's RegisteredStatusNotifierItems):
// Activate, SecondaryActivate and ContextMenu reach the component as its mouse events.
//
// Two items: our own StatusNotifierItem (the host starts after the application asked Qt for a
// tray) and Qt's (the host is there before). Qt takes that decision once per process, so each
// runs in a child process of its own, with its own display, bus and host.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QMenu>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "components/qt_notification_area.h"
#include "components/tray_icon.h"
#include "components/tray_single_click.h"
#include "support/desktop_session.h"
#include "support/poll.h"
#include "tray_event_names.h"

namespace components {
namespace {

constexpr int kDeadlineMs = testsupport::kComponentDeadlineMs;

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

enum class Item { Own, ByQt };

std::string ItemName(Item item) { return item == Item::Own ? "Own" : "ByQt"; }
void PrintTo(Item item, std::ostream* out) { *out << ItemName(item); }

// One call of the host and what the component makes of it.
struct HostCall {
    const char* method;
    int x;
    int y;
    bool mouseUpHandler;  // OnMouseUp is attached (OnMouseDown, OnClick and OnDblClick always are)
    bool rightMenu;       // RBPopupMenu is set
    std::vector<std::string> events;
    bool menuOpens;
};

const std::vector<HostCall> kCalls = {
    // A release that OnMouseUp handles starts no wait for a single click.
    {"Activate", 10, 20, true, false, {"down left {L}", "up left {L}"}, false},
    // Without OnMouseUp the release becomes one click once the double-click time has passed.
    {"Activate", 11, 21, false, false, {"down left {L}", "click"}, false},
    {"SecondaryActivate", 12, 22, true, false, {"down middle {M}", "up middle {M}"}, false},
    {"ContextMenu", 13, 23, true, false, {"down right {R}", "up right {R}"}, false},
    // With a right-button menu the press opens it at the cursor instead of firing OnMouseDown.
    {"ContextMenu", 14, 24, true, true, {"up right {R}"}, true},
};

bool HostRegistered(const testsupport::DesktopSession& session) {
    return session.WaitFor(
        "gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher "
        "--method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher "
        "IsStatusNotifierHostRegistered | grep -q true",
        kDeadlineMs);
}

void StartLxqtPanel(testsupport::DesktopSession& session) {
    std::filesystem::create_directories(session.ConfigHome() + "/lxqt");
    std::ofstream(session.ConfigHome() + "/lxqt/panel.conf")
        << "panels=panel1\n\n[panel1]\nplugins=statusnotifier\nposition=Top\ndesktop=0\n\n"
           "[statusnotifier]\ntype=statusnotifier\n";
    // Without a window manager the panel wants to know the desktops.
    session.Run("xprop -root -f _NET_NUMBER_OF_DESKTOPS 32c -set _NET_NUMBER_OF_DESKTOPS 1");
    session.Run("xprop -root -f _NET_CURRENT_DESKTOP 32c -set _NET_CURRENT_DESKTOP 0");
    ASSERT_GT(session.Start({"lxqt-panel"}), 0);
    ASSERT_TRUE(HostRegistered(session)) << "lxqt-panel registered no host";
}

// The body of one case, in the child process: everything it makes ends before it returns.
void RunOnHost(Item item) {
    testsupport::DesktopSession session;
    ASSERT_TRUE(session.Ok()) << "no display or bus";
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    if (item == Item::ByQt) {
        StartLxqtPanel(session);
        if (::testing::Test::HasFatalFailure()) return;
    }

    int argc = 1;
    char name[] = "status_notifier_host_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QtNotificationArea area;  // asks Qt for a tray: the decision is taken here
    if (item == Item::Own) {
        StartLxqtPanel(session);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(QTest::qWaitFor([&area] { return area.HostPresent(); }, kDeadlineMs));
    }

    QWidget form;
    auto* icon = new TrayIcon(&form, area);
    QPixmap picture(22, 22);
    picture.fill(Qt::red);
    icon->SetIcon(QIcon(picture));
    icon->SetTipHelp(QStringLiteral("壁紙変更"));
    icon->SetVisible(true);
    ASSERT_TRUE(icon->Registered());
    const auto uID = static_cast<std::uint32_t>(icon->IconID());
    EXPECT_EQ(area.IsOwnStatusNotifierItem(uID), item == Item::Own);

    // The host's side: a connection of its own, the item as the watcher lists it.
    QDBusConnection host = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "host");
    QDBusInterface watcher(kWatcher, QStringLiteral("/StatusNotifierWatcher"), kWatcher, host);
    QStringList items;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            items = watcher.property("RegisteredStatusNotifierItems").toStringList();
            return !items.isEmpty();
        },
        kDeadlineMs))
        << "no item with the watcher";
    ASSERT_EQ(items.size(), 1) << items.join(' ').toStdString();
    const qsizetype slash = items.front().indexOf('/');
    ASSERT_GT(slash, 0) << items.front().toStdString();
    const QString service = items.front().left(slash);
    const QString path = items.front().mid(slash);

    std::vector<std::string> log;
    icon->OnMouseDown = [&log](TrayIcon&, MouseButton button, ShiftState shift, int, int) {
        log.push_back("down " + ButtonName(button) + " " + ShiftName(shift));
    };
    icon->OnClick = [&log](TrayIcon&) { log.push_back("click"); };
    icon->OnDblClick = [&log](TrayIcon&) { log.push_back("double click"); };
    QMenu menu;
    menu.addAction(QStringLiteral("次の壁紙(&N)"));

    for (const HostCall& call : kCalls) {
        SCOPED_TRACE(std::string(call.method) + (call.mouseUpHandler ? " with OnMouseUp" : "") +
                     (call.rightMenu ? " with a right-button menu" : ""));
        log.clear();
        if (call.mouseUpHandler) {
            icon->OnMouseUp = [&log](TrayIcon&, MouseButton button, ShiftState shift, int, int) {
                log.push_back("up " + ButtonName(button) + " " + ShiftName(shift));
            };
        } else {
            icon->OnMouseUp = nullptr;
        }
        icon->SetRBPopupMenu(call.rightMenu ? &menu : nullptr);

        QDBusMessage message = QDBusMessage::createMethodCall(
            service, path, QStringLiteral("org.kde.StatusNotifierItem"), QString::fromLatin1(call.method));
        message << call.x << call.y;
        // The item answers on this thread, so the reply is awaited with the event loop running.
        const QDBusPendingCall pending = host.asyncCall(message, kDeadlineMs);
        ASSERT_TRUE(QTest::qWaitFor([&pending] { return pending.isFinished(); }, kDeadlineMs));
        ASSERT_FALSE(pending.isError()) << pending.error().message().toStdString();

        ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() >= call.events.size(); }, kDeadlineMs))
            << log.size() << " events";
        // Anything that would still come: a pending single click, posted messages.
        ASSERT_TRUE(QTest::qWaitFor([] { return TraySingleClick::Running() == 0; }, kDeadlineMs));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(log, call.events);
        if (call.menuOpens) {
            EXPECT_TRUE(QTest::qWaitFor([&menu] { return menu.isVisible(); }, kDeadlineMs));
            menu.hide();
        } else {
            EXPECT_FALSE(menu.isVisible());
        }
    }
    icon->SetRBPopupMenu(nullptr);
}

class StatusNotifierHostTest : public ::testing::TestWithParam<Item> {};

TEST_P(StatusNotifierHostTest, TheHostsCallsArriveAsMouseEvents) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RunOnHost(GetParam());
        // The child's failures were printed as they happened; the parent sees them as its status.
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the case's process ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the case failed (see above)";
}

INSTANTIATE_TEST_SUITE_P(Items, StatusNotifierHostTest, ::testing::Values(Item::Own, Item::ByQt),
                         [](const auto& info) { return ItemName(info.param); });

}  // namespace
}  // namespace components
