// The monitors as Qt's screens give them: the device-pixel arrangement worked out from logical
// rectangles (a table over the ways Qt reports them), and the real source and its watcher on a
// private X display with two monitors that one is unplugged from and plugged into again.

#include "platform/desktop/screen_monitors.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <functional>

#include "support/poll.h"
#include "support/x_session.h"

namespace {

using platform::LogicalScreen;
using platform::Monitor;
using platform::MonitorList;

// One row of the table: the screens with their logical rectangle, pixel ratio and primary flag,
// and the list expected in device pixels. The order of the expected list counts too.
struct DeviceCase {
    const char* name;
    std::vector<LogicalScreen> screens;
    MonitorList expected;
};
// gtest finds this by argument type and prints the row's name instead of its raw bytes.
void PrintTo(const DeviceCase& c, std::ostream* out) { *out << c.name; }

class DeviceMonitorsTest : public ::testing::TestWithParam<DeviceCase> {};

// The primary monitor leads the result wherever it stands, as with B at x = 1024. When none is
// marked, the one at the origin becomes it, even if it was listed second.
TEST_P(DeviceMonitorsTest, ScreensThatTouchStillTouchInDevicePixels) {
    EXPECT_EQ(platform::DeviceMonitors(GetParam().screens), GetParam().expected);
}

// Sizes are multiplied by the screen's own ratio, while a touching corner follows its neighbour.
// In the mixed Wayland row, A is 1280 wide at 1.5, so 1920 pixels, and B moves from 1280 to 1920
// although its own ratio is 1. In the X11 row with ratio 2, B already stands at 1920, where A ends
// in device pixels, and stays. A corner at 2000 meets neither edge of A and is scaled to 4000. In
// the row of three, C lands at 1920 + 1080 = 3000.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceMonitorsTest,
    ::testing::Values(
        DeviceCase{
            "one screen", {{"A", {{0, 0}, {1920, 1080}}, 1.0, true}}, {{"A", {{0, 0}, {1920, 1080}}, true}}},
        DeviceCase{"the primary first",
                   {{"A", {{0, 0}, {1024, 768}}, 1.0, false}, {"B", {{1024, -128}, {768, 1024}}, 1.0, true}},
                   {{"B", {{1024, -128}, {768, 1024}}, true}, {"A", {{0, 0}, {1024, 768}}, false}}},
        DeviceCase{"no primary: the first is made it",
                   {{"B", {{1024, 0}, {768, 1024}}, 1.0, false}, {"A", {{0, 0}, {1024, 768}}, 1.0, false}},
                   {{"A", {{0, 0}, {1024, 768}}, true}, {"B", {{1024, 0}, {768, 1024}}, false}}},
        DeviceCase{"ratio 2, corners where the window system has them (X11)",
                   {{"A", {{0, 0}, {960, 540}}, 2.0, true}, {"B", {{1920, 0}, {960, 540}}, 2.0, false}},
                   {{"A", {{0, 0}, {1920, 1080}}, true}, {"B", {{1920, 0}, {1920, 1080}}, false}}},
        DeviceCase{"ratio 2, logical places (Wayland)",
                   {{"A", {{0, 0}, {960, 540}}, 2.0, true}, {"B", {{960, 0}, {960, 540}}, 2.0, false}},
                   {{"A", {{0, 0}, {1920, 1080}}, true}, {"B", {{1920, 0}, {1920, 1080}}, false}}},
        DeviceCase{"mixed ratios (X11)",
                   {{"A", {{0, 0}, {1280, 720}}, 1.5, true}, {"B", {{1920, 0}, {1920, 1080}}, 1.0, false}},
                   {{"A", {{0, 0}, {1920, 1080}}, true}, {"B", {{1920, 0}, {1920, 1080}}, false}}},
        DeviceCase{"mixed ratios (Wayland)",
                   {{"A", {{0, 0}, {1280, 720}}, 1.5, true}, {"B", {{1280, 0}, {1920, 1080}}, 1.0, false}},
                   {{"A", {{0, 0}, {1920, 1080}}, true}, {"B", {{1920, 0}, {1920, 1080}}, false}}},
        DeviceCase{"stacked, ratio 2",
                   {{"A", {{0, 0}, {960, 540}}, 2.0, true}, {"B", {{0, 540}, {960, 540}}, 2.0, false}},
                   {{"A", {{0, 0}, {1920, 1080}}, true}, {"B", {{0, 1080}, {1920, 1080}}, false}}},
        DeviceCase{"three in a row, ratio 2",
                   {{"A", {{0, 0}, {960, 540}}, 2.0, true},
                    {"B", {{960, 0}, {540, 960}}, 2.0, false},
                    {"C", {{1500, 0}, {960, 540}}, 2.0, false}},
                   {{"A", {{0, 0}, {1920, 1080}}, true},
                    {"B", {{1920, 0}, {1080, 1920}}, false},
                    {"C", {{3000, 0}, {1920, 1080}}, false}}},
        DeviceCase{"one apart from the others: its own place, scaled",
                   {{"A", {{0, 0}, {960, 540}}, 2.0, true}, {"B", {{2000, 0}, {960, 540}}, 2.0, false}},
                   {{"A", {{0, 0}, {1920, 1080}}, true}, {"B", {{4000, 0}, {1920, 1080}}, false}}},
        DeviceCase{"beside and lower: its own top, scaled",
                   {{"A", {{0, 0}, {960, 540}}, 2.0, true}, {"B", {{960, 600}, {960, 540}}, 2.0, false}},
                   {{"A", {{0, 0}, {1920, 1080}}, true}, {"B", {{1920, 1200}, {1920, 1080}}, false}}}));

// The real source: Qt on a private X display whose two monitors change.
TEST(ScreenMonitorsTest, TheWatcherSaysOnceWhenAMonitorGoesAndComesBack) {
    // Wide enough for both monitors side by side, 1024 + 768 = 1792, and as high as the taller
    // one, 1024.
    testsupport::XSession session({1792, 1024, false});
    ASSERT_TRUE(session.Ok());
    ASSERT_EQ(session.Run("xrandr --setmonitor LEFT 1024/271x768/203+0+0 screen && "
                          "xrandr --setmonitor RIGHT 768/203x1024/271+1024+0 none"),
              0);
    ::setenv("DISPLAY", session.Display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // static. It reads the display and platform when built, which is why the variables are set
    // before it.
    static int argc = 1;
    static char name[] = "screen_monitors_test";
    static char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);

    const Monitor left{"LEFT", {{0, 0}, {1024, 768}}, true};
    const Monitor right{"RIGHT", {{1024, 0}, {768, 1024}}, false};
    // Checked before the watcher exists, so a wrong starting arrangement is not mistaken for a
    // missed change.
    ASSERT_EQ(platform::ScreenMonitors(), (MonitorList{left, right}));

    platform::ScreenMonitorWatcher watcher;
    int changes = 0;
    watcher.Subscribe([&] { ++changes; });
    // Qt learns of the change through its event loop, so waiting has to process events; sleeping
    // alone would never see it. Gives false once the deadline has passed.
    const auto waitFor = [&](const std::function<bool()>& done) {
        for (const testsupport::Deadline deadline; !deadline.Passed();) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (done()) return true;
            ::usleep(10000);
        }
        return false;
    };

    // Qt hears of the one change as a screen removed and the other one changed: a single notice,
    // and no late second one after a few more settling times.
    const auto settleTimes = [&](int times) {
        // Keeps processing events for the whole time, so a late second notice would be delivered
        // and counted.
        const auto end = std::chrono::steady_clock::now() + times * std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    ASSERT_EQ(session.Run("xrandr --delmonitor RIGHT"), 0);
    ASSERT_TRUE(waitFor([&] { return changes > 0; }));
    // Waits 3 x 200 = 600 ms after the first notice before counting.
    settleTimes(3);
    EXPECT_EQ(changes, 1);
    // What is left of the list must agree with the notice: LEFT alone, still the primary.
    EXPECT_EQ(platform::ScreenMonitors(), (MonitorList{left}));

    ASSERT_EQ(session.Run("xrandr --setmonitor RIGHT 768/203x1024/271+1024+0 none"), 0);
    // The count goes on from 1, so the return of the monitor is the second notice.
    ASSERT_TRUE(waitFor([&] { return changes > 1; }));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(platform::ScreenMonitors(), (MonitorList{left, right}));
}

}  // namespace
