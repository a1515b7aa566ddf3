// QtNotificationArea with the tray icon on a real XEmbed tray host (trayer on a private Xvfb):
// the icon docks, shows its picture and follows a change of it, and the pointer's clicks sent
// with xdotool reach the component as the messages of the tray table.

#include "components/qt_notification_area.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "components/tray_icon.h"
#include "components/tray_single_click.h"
#include "support/poll.h"
#include "tray_host_session.h"

namespace components {
namespace {

// The limit of each wait, not its usual length: qWaitFor returns as soon as its condition holds.
// It runs events meanwhile, which the tests need because the host, the X server and xdotool work
// in other processes.
constexpr int kDeadlineMs = testsupport::kComponentDeadlineMs;

// Registered while the program's globals are initialised, before the tests run. GoogleTest owns
// the object, sets it up before the first test and tears it down after the last.
auto* const session = ::testing::AddGlobalTestEnvironment(new testsupport::TrayHostSession(true));

// One colour throughout, so a single pixel at the centre tells which picture is shown, whatever
// size the host gives the icon.
QIcon SolidIcon(Qt::GlobalColor color) {
    QPixmap pixmap(32, 32);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// The colour that the X server shows at a point of the screen.
QColor ScreenColour(QPoint point) {
    // Window 0 stands for the whole screen, so the point is in screen coordinates and windows of
    // other programs are seen too.
    const QPixmap grab = QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1);
    return grab.toImage().pixelColor(0, 0);
}

// Qt's own widget that carries the icon on an XEmbed host.
QWidget* XEmbedWidget() {
    // The widget's class is private to Qt, so it is found by its object name. Null means that no
    // icon is up, which the first test waits for after hiding it.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("QSystemTrayIconSys")) return widget;
    }
    return nullptr;
}

// The same text serves as arguments for xdotool and as the position in the logged messages, so the
// two can be compared directly.
std::string Point(QPoint p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); }

class QtTrayHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Long enough that two clicks 100 ms apart pair up even on a slow machine. Set before each
        // test because the menu test lowers it to 1.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(1500);
        icon = new TrayIcon(form.get(), area);
        icon->SetIcon(SolidIcon(Qt::red));
        icon->ReadState();
        icon->SetTipHelp(QStringLiteral("壁紙変更"));
        icon->SetVisible(true);
        // Comes last, after picture, tip and visibility are set: this is the call that adds the
        // icon to the notification area, and that throws where there is no host.
        icon->Loaded();
    }

    void TearDown() override {
        // A wait for a possible second click may still be running. It has to end before the form
        // goes, so that it cannot reach into the teardown or the next test.
        EXPECT_TRUE(QTest::qWaitFor([] { return TraySingleClick::Running() == 0; }, kDeadlineMs));
        form.reset();
    }

    // Waits until the host has docked the icon and the screen shows it in the given colour;
    // returns where it is.
    QRect WaitUntilShown(const QColor& colour) {
        QRect where;
        const bool shown = QTest::qWaitFor(
            [&] {
                where = area.IconGeometry(static_cast<std::uint32_t>(icon->IconID()));
                return !where.isEmpty() && ScreenColour(where.center()) == colour;
            },
            kDeadlineMs);
        EXPECT_TRUE(shown) << "not shown in " << colour.name().toStdString() << " at "
                           << Point(where.center());
        return where;
    }

    void Xdotool(const std::string& arguments) {
        // The assertion leaves only this helper, not the calling test. Success means that xdotool
        // ran, not that the component has its messages, so callers wait for those themselves.
        ASSERT_EQ(testsupport::TrayHostSession::Session().Run("xdotool " + arguments), 0) << arguments;
    }

    QtNotificationArea area;
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
    TrayIcon* icon = nullptr;
    std::vector<std::string> log;
};

TEST_F(QtTrayHostTest, TheIconDocksShowsItsPictureAndLeaves) {
    EXPECT_TRUE(area.HostPresent());
    const QRect where = WaitUntilShown(Qt::red);
    ASSERT_FALSE(where.isEmpty());
    QWidget* widget = XEmbedWidget();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->toolTip(), QStringLiteral("壁紙変更"));

    // Docked: the host has taken the icon's window in as its own child.
    const std::string tree = testsupport::TrayHostSession::Session().Capture("xwininfo -tree -id " +
                                                                             std::to_string(widget->winId()));
    const auto parentAt = tree.find("Parent window id:");
    ASSERT_NE(parentAt, std::string::npos) << tree;
    // Only the parent's line is searched, as xwininfo also prints a line for the root window
    // itself, with the same words in it.
    const std::string parent = tree.substr(parentAt, tree.find('\n', parentAt) - parentAt);
    EXPECT_EQ(parent.find("(the root window)"), std::string::npos) << "not embedded:\n" << tree;

    icon->SetIcon(SolidIcon(Qt::blue));
    WaitUntilShown(Qt::blue);

    // The geometry must be empty at once, while Qt's widget may take some rounds of events to
    // disappear and is therefore waited for.
    icon->SetVisible(false);
    EXPECT_TRUE(area.IconGeometry(static_cast<std::uint32_t>(icon->IconID())).isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([] { return XEmbedWidget() == nullptr; }, kDeadlineMs));
}

TEST_F(QtTrayHostTest, PointerMovesAndARightClickArriveAsTheirMessages) {
    // Kept apart from the log, since the number of move messages is not fixed; only the last one
    // is compared. Its leading 1 says that no button or key was held.
    std::vector<std::string> moves;
    icon->OnMouseMove = [&moves](TrayIcon&, ShiftState shift, int x, int y) {
        moves.push_back(std::to_string(shift == ShiftState()) + " " + Point({x, y}));
    };
    // The two digits stand for the right button and for a shift state of exactly ssRight, so a
    // proper right press is logged as "down 11" and its position.
    icon->OnMouseDown = [this](TrayIcon&, MouseButton button, ShiftState shift, int x, int y) {
        log.push_back("down " + std::to_string(button == MouseButton::mbRight) +
                      std::to_string(shift == ShiftState(ShiftKey::ssRight)) + " " + Point({x, y}));
    };
    icon->OnMouseUp = [this](TrayIcon&, MouseButton button, ShiftState, int x, int y) {
        log.push_back("up " + std::to_string(button == MouseButton::mbRight) + " " + Point({x, y}));
    };
    const QPoint centre = WaitUntilShown(Qt::red).center();
    // An earlier test may have left the pointer on the centre, where moving it to the same place
    // would produce no motion. Going 2 pixels aside first makes the second step a real move.
    Xdotool("mousemove " + Point(centre - QPoint(2, 2)));
    Xdotool("mousemove " + Point(centre));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !moves.empty() && moves.back() == "1 " + Point(centre); }, kDeadlineMs));
    Xdotool("click 3");
    // Waits for at least two messages; any surplus one logged by then makes the exact comparison
    // below fail.
    ASSERT_TRUE(QTest::qWaitFor([this] { return log.size() >= 2; }, kDeadlineMs));
    EXPECT_EQ(log, (std::vector<std::string>{"down 11 " + Point(centre), "up 1 " + Point(centre)}));
}

TEST_F(QtTrayHostTest, ARightPressOpensTheMenuAndItsItemRuns) {
    QMenu menu;
    int chosen = 0;
    QAction* item = menu.addAction(QStringLiteral("設定画面(&T)"));
    QObject::connect(item, &QAction::triggered, [&chosen] { ++chosen; });
    icon->SetRBPopupMenu(&menu);
    int downs = 0;
    icon->OnMouseDown = [&downs](TrayIcon&, MouseButton, ShiftState, int, int) { ++downs; };

    const QPoint centre = WaitUntilShown(Qt::red).center();
    // The earlier test's right click at the same place must not pair with this one into a
    // double click, which opens no menu.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(1);
    Xdotool("mousemove " + Point(centre) + " click 3");
    ASSERT_TRUE(QTest::qWaitFor([&menu] { return menu.isVisible(); }, kDeadlineMs));
    EXPECT_EQ(downs, 0) << "a press that opens a menu fires no OnMouseDown";

    // actionGeometry() is relative to the menu, and xdotool needs screen coordinates. The position
    // is known only now that the menu is open.
    const QPoint onItem = menu.mapToGlobal(menu.actionGeometry(item).center());
    Xdotool("mousemove " + Point(onItem) + " click 1");
    EXPECT_TRUE(QTest::qWaitFor([&chosen] { return chosen == 1; }, kDeadlineMs));
    EXPECT_TRUE(QTest::qWaitFor([&menu] { return !menu.isVisible(); }, kDeadlineMs));
}

TEST_F(QtTrayHostTest, ADoubleClickIsNoSingleClickButASingleClickIs) {
    int clicks = 0;
    int doubleClicks = 0;
    icon->OnClick = [&clicks](TrayIcon&) { ++clicks; };
    icon->OnDblClick = [&doubleClicks](TrayIcon&) { ++doubleClicks; };
    const QPoint centre = WaitUntilShown(Qt::red).center();
    const auto waitsDone = [] { return TraySingleClick::Running() == 0; };

    Xdotool("mousemove " + Point(centre) + " click --repeat 2 --delay 100 1");
    ASSERT_TRUE(QTest::qWaitFor([&doubleClicks] { return doubleClicks == 1; }, kDeadlineMs));
    // Checked only when no wait is left running: a zero count right after the double click could
    // just mean that a late OnClick was still to come.
    ASSERT_TRUE(QTest::qWaitFor(waitsDone, kDeadlineMs));
    EXPECT_EQ(clicks, 0);

    // The pointer still rests on the icon, so no move is needed. The counts are read after the
    // waits have ended, to prove one OnClick and no further OnDblClick.
    Xdotool("click 1");
    ASSERT_TRUE(QTest::qWaitFor([&clicks] { return clicks == 1; }, kDeadlineMs));
    ASSERT_TRUE(QTest::qWaitFor(waitsDone, kDeadlineMs));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(doubleClicks, 1);
}

}  // namespace
}  // namespace components
