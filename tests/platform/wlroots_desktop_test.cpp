// The wlroots backend against a real headless sway: through sway's IPC and with a swaybg of ours,
// what the output shows after each apply, what reads back, pictures it cannot show, no compositor.
// Outside file names are rows of the shared behaviour table (desktop_behaviour.h).

#include "platform/desktop/wlroots/wlroots_desktop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "imaging/codecs/bmp_writer.h"
#include "support/core_application.h"
#include "support/desktop_components.h"
#include "support/file_text.h"
#include "support/poll.h"
#include "support/process_events.h"
#include "support/scoped_env.h"
#include "support/temporary_folder.h"

namespace {

using platform::WlrootsDesktop;
using testsupport::ScopedEnv;
using testsupport::TemporaryFolder;

// Size of sway's output; the probe positions in Styles() are worked out for it.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr imaging::Rgb kTeal = platform::kDefaultDesktopColour;
constexpr imaging::Rgb kRed{255, 0, 0};
constexpr imaging::Rgb kGreen{0, 255, 0};
constexpr imaging::Rgb kBlue{0, 0, 255};
constexpr imaging::Rgb kYellow{255, 255, 0};

// 100 x 60 in four quadrants: red | green over blue | yellow.
imaging::Bitmap Quadrants() {
    imaging::Bitmap picture(100, 60);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x)
            picture.SetPixel(x, y, y < 30 ? (x < 50 ? kRed : kGreen) : (x < 50 ? kBlue : kYellow));
    }
    return picture;
}

struct Probe {
    int x;
    int y;
    imaging::Rgb colour;
};

// A style as the two strings the store takes, with the pixels that prove it on the output.
struct StyleCase {
    const char* name;
    const char* tile;
    const char* style;
    std::vector<Probe> probes;
};

// Centred at (110, 90); tiled from the top-left corner; stretched to the whole output.
const std::vector<StyleCase>& Styles() {
    // Centre starts at (320 - 100) / 2 = 110 and (240 - 60) / 2 = 90, so (130, 100) is picture
    // pixel (20, 10), red. Tile takes remainders: (260, 200) is (260 % 100, 200 % 60) = (60, 20),
    // green. Stretch scales by 3.2 and 4, so the corners keep the quadrants' colours. Tile and
    // stretch both show red at (5, 5); (315, 5) parts them, being column 15 of a tile, red, but
    // green when stretched.
    static const std::vector<StyleCase> styles = {
        {"centre", "0", "0", {{5, 5, kTeal}, {130, 100, kRed}, {190, 140, kYellow}, {315, 235, kTeal}}},
        {"tile", "1", "0", {{5, 5, kRed}, {175, 45, kYellow}, {260, 200, kGreen}, {220, 230, kBlue}}},
        {"stretch", "0", "2", {{5, 5, kRed}, {315, 5, kGreen}, {5, 235, kBlue}, {315, 235, kYellow}}},
    };
    return styles;
}

std::string Describe(const imaging::Rgb& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// Starts a headless sway for each test and holds the picture to apply. A test sets SWAYSOCK and
// WAYLAND_DISPLAY before it constructs a WlrootsDesktop, which decides how the backend reaches the
// compositor.
class WlrootsDesktopTest : public testing::Test {
protected:
    WlrootsDesktopTest() { testsupport::CoreApplication(); }

    void SetUp() override {
        // A fatal assertion belongs in SetUp: it cannot be used in a constructor, and failing here
        // skips the test body.
        ASSERT_TRUE(sway_.Ok()) << "sway did not start";
        picture_ = folder_.File("quadrants.bmp");
        imaging::WriteBmpFile(Quadrants(), picture_);
    }

    // Waits until a screenshot shows every probe; the first difference otherwise.
    std::string ScreenShows(const std::vector<Probe>& probes) {
        // Stays the answer if no screenshot could be taken before the deadline.
        std::string difference = "no screenshot";
        for (const testsupport::Deadline deadline; !deadline.Passed();) {
            const std::string shot = folder_.File("shot.png");
            if (sway_.Screenshot(shot)) {
                const QImage image(QString::fromStdString(shot));
                // Cleared after a successful shot, so a later failed shot keeps the last real
                // difference for the message.
                difference.clear();
                for (const Probe& probe : probes) {
                    const QRgb pixel = image.pixel(probe.x, probe.y);
                    const imaging::Rgb actual{static_cast<std::uint8_t>(qRed(pixel)),
                                              static_cast<std::uint8_t>(qGreen(pixel)),
                                              static_cast<std::uint8_t>(qBlue(pixel))};
                    if (!(actual == probe.colour)) {
                        difference = "at (" + std::to_string(probe.x) + ", " + std::to_string(probe.y) +
                                     "): " + Describe(actual) + " instead of " + Describe(probe.colour);
                        break;
                    }
                }
                if (difference.empty()) return "";
            }
            // The output may still show the old picture when the apply returns, so a mismatch is
            // tried again until the deadline.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return difference;
    }

    // Every style shown and read back, a removal, and another process's change of the store.
    void ShowsEachStyle(WlrootsDesktop& desktop, imaging::Rgb removed) {
        int notices = 0;
        desktop.Subscribe([&] { ++notices; });
        for (const StyleCase& c : Styles()) {
            SCOPED_TRACE(c.name);
            desktop.WriteDesktopValue("TileWallpaper", c.tile);
            desktop.WriteDesktopValue("WallpaperStyle", c.style);
            // Counted after the two writes, so that the difference is the apply's own notice.
            const int before = notices;
            desktop.SetDeskWallpaper(picture_);
            EXPECT_EQ(notices, before + 1) << "the notice comes inside the call";
            EXPECT_EQ(ScreenShows(c.probes), "");
            EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), picture_);
            EXPECT_EQ(desktop.ReadDesktopInteger("TileWallpaper"), std::stoi(c.tile));
            EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), std::stoi(c.style));
        }
        // An empty path removes the wallpaper, and the store then reads as kNoWallpaper. The last
        // style was stretch, so a leftover picture would show at both probes.
        desktop.SetDeskWallpaper("");
        EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), platform::kNoWallpaper);
        EXPECT_EQ(ScreenShows({{5, 5, removed}, {160, 120, removed}}), "") << "after the removal";

        const int before = notices;
        // The shell makes this a write by another process. Its notice comes through the event
        // loop, not inside a call, hence the wait.
        ASSERT_EQ(std::system(("printf '[Desktop]\\nWallpaper=/a.bmp\\n' > '" +
                               folder_.File("config/kelvane/desktop.ini") + "'")
                                  .c_str()),
                  0);
        EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return notices > before; }))
            << "another process's change raised no notice";
        EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), "/a.bmp");
    }

    // Declaration order matters: the folder must exist before the paths built from it, and both
    // environment settings are in place when sway starts. Destruction runs in reverse, so the sway
    // session goes before its folder is removed.
    TemporaryFolder folder_;
    ScopedEnv config_{"XDG_CONFIG_HOME", folder_.File("config").c_str()};
    ScopedEnv noBus_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvane-test-bus"};
    testsupport::SwaySession sway_{folder_.File("run"), kWidth, kHeight};
    std::string picture_;
};

// With SWAYSOCK pointing at the session the backend talks to sway itself, and a removal leaves the
// default desktop colour.
TEST_F(WlrootsDesktopTest, SwayShowsEachStyleThroughItsIpc) {
    ScopedEnv socket("SWAYSOCK", sway_.Socket().c_str());
    ScopedEnv wayland("WAYLAND_DISPLAY", sway_.WaylandDisplay().c_str());
    WlrootsDesktop desktop;
    ASSERT_TRUE(desktop.ThroughSway());
    ShowsEachStyle(desktop, kTeal);
}

// The same sway plays the part of another compositor here, as without SWAYSOCK the backend does
// not use its IPC.
TEST_F(WlrootsDesktopTest, OtherCompositorsGetASwaybgOfOurs) {
    ScopedEnv socket("SWAYSOCK", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", sway_.WaylandDisplay().c_str());
    // The compositor's own background, before any swaybg.
    const std::string shot = folder_.File("own.png");
    ASSERT_TRUE(sway_.Screenshot(shot));
    // Measured and not assumed, because this colour is what must show again after the removal.
    const QRgb own = QImage(QString::fromStdString(shot)).pixel(5, 5);
    WlrootsDesktop desktop;
    ASSERT_FALSE(desktop.ThroughSway());
    // Removal ends our swaybg: the compositor's own background shows again.
    ShowsEachStyle(desktop, {static_cast<std::uint8_t>(qRed(own)), static_cast<std::uint8_t>(qGreen(own)),
                             static_cast<std::uint8_t>(qBlue(own))});
}

TEST_F(WlrootsDesktopTest, APictureTheCompositorCannotShowIsReported) {
    for (const char* sock : {static_cast<const char*>(nullptr), sway_.Socket().c_str()}) {
        SCOPED_TRACE(sock ? "sway" : "swaybg");
        ScopedEnv socket("SWAYSOCK", sock);
        ScopedEnv wayland("WAYLAND_DISPLAY", sway_.WaylandDisplay().c_str());
        WlrootsDesktop desktop;
        // Applied before subscribing: it gives the store a value that the failures must keep, and
        // its notice is not counted.
        desktop.SetDeskWallpaper(picture_);
        int notices = 0;
        desktop.Subscribe([&] { ++notices; });
        const std::string missing = folder_.File("missing.bmp");
        const std::string broken = folder_.File("broken.bmp");
        testsupport::WriteText(broken, "BM but not a picture");
        for (const std::string& path : {missing, broken}) {
            if (sock && path == broken) continue;  // sway hands the file to swaybg without a word back
            // ADD_FAILURE lets the remaining paths run, and the error's message must name the file
            // that failed.
            try {
                desktop.SetDeskWallpaper(path);
                ADD_FAILURE() << "no error for " << path;
            } catch (const platform::DesktopUnavailable& error) {
                EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
            }
        }
        // A refused apply must leave no trace: no notice, and the earlier picture still in the
        // store.
        EXPECT_EQ(notices, 0);
        EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), picture_);
    }
}

TEST(WlrootsDesktopUnavailable, NeitherSwayNorAWaylandDisplayIsReported) {
    TemporaryFolder folder;
    ScopedEnv config("XDG_CONFIG_HOME", folder.File("config").c_str());
    // A SWAYSOCK that names no socket must not count as a sway, and there is no Wayland display to
    // fall back on.
    ScopedEnv socket("SWAYSOCK", folder.File("no-such.sock").c_str());
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    EXPECT_THROW(WlrootsDesktop desktop, platform::DesktopUnavailable);
}

}  // namespace
