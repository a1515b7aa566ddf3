// LXQt's backend against a real `pcmanfm-qt --desktop` on a private Xvfb and bus: what its desktop
// window shows after each apply, what reads back, the desktop's own mode, other programs' changes.
// Outside file names are rows of the shared behaviour table (desktop_behaviour.h).

#include "platform/desktop/lxqt/pcmanfm_desktop.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSettings>
#include <chrono>
#include <filesystem>
#include <thread>

#include "imaging/codecs/bmp_writer.h"
#include "support/core_application.h"
#include "support/desktop_components.h"
#include "support/poll.h"
#include "support/process_events.h"
#include "support/scoped_env.h"
#include "support/temporary_folder.h"
#include "support/x_session.h"

namespace {

using platform::PcmanfmDesktop;
using testsupport::ScopedEnv;
using testsupport::TemporaryFolder;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
// Left bare by a picture that does not cover the screen, so these probes also prove where the
// picture ends.
constexpr imaging::Rgb kBlack{0, 0, 0};  // pcmanfm-qt's own desktop colour
constexpr imaging::Rgb kRed{255, 0, 0};
constexpr imaging::Rgb kGreen{0, 255, 0};
constexpr imaging::Rgb kBlue{0, 0, 255};
constexpr imaging::Rgb kYellow{255, 255, 0};

// 100 x 60 in four quadrants: a | b over c | d.
imaging::Bitmap Quadrants(imaging::Rgb a, imaging::Rgb b, imaging::Rgb c, imaging::Rgb d) {
    imaging::Bitmap picture(100, 60);
    for (int y = 0; y < 60; ++y) {
        // The split lies at x = 50 and y = 30, so (49, 29) gets a, (50, 29) gets b, (49, 30) gets
        // c and (50, 30) gets d. Four different quarters let a few probes tell a shifted, repeated
        // or scaled picture apart.
        for (int x = 0; x < 100; ++x) picture.SetPixel(x, y, y < 30 ? (x < 50 ? a : b) : (x < 50 ? c : d));
    }
    return picture;
}

// The colour expected at one pixel of the root window, counted from the top left corner of the 320
// x 240 screen.
struct Probe {
    int x;
    int y;
    imaging::Rgb colour;
};

std::string Describe(const imaging::Rgb& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

using testsupport::ProcessEventsUntil;

// Each test gets its own home, X display, bus and running pcmanfm-qt. The child inherits the
// environment that the fields set, so SetUp may start it only after they are built.
class PcmanfmDesktopTest : public testing::Test {
protected:
    // A constructor's body runs after the member initialisers, so the folders, QT_QPA_PLATFORM and
    // DISPLAY are already set when the application is asked for.
    PcmanfmDesktopTest() { testsupport::CoreApplication(); }

    void SetUp() override {
        // A fatal failure in SetUp skips the test body, but gtest still calls TearDown.
        ASSERT_TRUE(x_.Ok());
        ASSERT_FALSE(bus_.Address().empty()) << "dbus-daemon did not start";
        busEnv_.emplace("DBUS_SESSION_BUS_ADDRESS", bus_.Address().c_str());
        std::filesystem::create_directories(folder_.File("home/Desktop"));
        pcmanfm_ = testsupport::SpawnProcess({"pcmanfm-qt", "--desktop"}, folder_.File("pcmanfm.log"));
        // Ready once its desktop window is up and it answers on the bus (a second start would
        // otherwise become the desktop itself).
        ASSERT_TRUE(ProcessEventsUntil([&] {
            // Run gives 0 only when both pipelines find their match: the window among the root's
            // children and a pcmanfm name on the bus. Either one alone would let a test begin too
            // early.
            return x_.Run(
                       "xwininfo -root -children | grep -q '\"pcmanfm-qt\"' && "
                       "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                       "org.freedesktop.DBus.ListNames | grep -qi pcmanfm") == 0;
        })) << "pcmanfm-qt's desktop did not come up";
        picture_ = folder_.File("quadrants.bmp");
        imaging::WriteBmpFile(Quadrants(kRed, kGreen, kBlue, kYellow), picture_);
    }

    void TearDown() override {
        // The pid is still 0 when SetUp failed before the start, and is 0 again after a test that
        // stopped the process itself.
        if (pcmanfm_ > 0) testsupport::StopProcess(pcmanfm_);
    }

    // Gives "" once one screenshot matches every probe, otherwise the last difference seen. The
    // desktop is another process and repaints in its own time, so a mismatch means another try
    // until the deadline, not a failure at once.
    std::string ScreenShows(const std::vector<Probe>& probes) {
        // Stays the answer when import never succeeds before the deadline.
        std::string difference = "no screenshot";
        for (const testsupport::Deadline deadline; !deadline.Passed();) {
            const std::string shot = folder_.File("shot.png");
            if (x_.Run("import -window root '" + shot + "'") == 0) {
                const QImage image(QString::fromStdString(shot));
                // Drops the difference of the attempt before; without this a screen that has
                // become right would still be reported as wrong.
                difference.clear();
                for (const Probe& probe : probes) {
                    const QRgb pixel = image.pixel(probe.x, probe.y);
                    const imaging::Rgb actual{static_cast<std::uint8_t>(qRed(pixel)),
                                              static_cast<std::uint8_t>(qGreen(pixel)),
                                              static_cast<std::uint8_t>(qBlue(pixel))};
                    if (!(actual == probe.colour)) {
                        difference = "at (" + std::to_string(probe.x) + ", " + std::to_string(probe.y) +
                                     "): " + Describe(actual) + " instead of " + Describe(probe.colour);
                        // Only the first wrong probe of a shot is reported.
                        break;
                    }
                }
                if (difference.empty()) return "";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return difference;
    }

    // Reads pcmanfm-qt's settings file directly, past the backend, so a test can see what was
    // stored and not only what the backend makes of it. A missing key gives an empty string.
    std::string Saved(const char* key) const {
        return QSettings(QString::fromStdString(folder_.File("config/pcmanfm-qt/default/settings.conf")),
                         QSettings::IniFormat)
            .value(QStringLiteral("Desktop/") + QString::fromUtf8(key))
            .toString()
            .toStdString();
    }

    // The order of these fields matters: folder_ comes first because the variables below take
    // their paths from it, and x_ comes before display_, which needs its display name. Destruction
    // runs the other way, so the variables are put back before the folder goes.
    TemporaryFolder folder_;
    ScopedEnv home_{"HOME", folder_.File("home").c_str()};
    ScopedEnv config_{"XDG_CONFIG_HOME", folder_.File("config").c_str()};
    ScopedEnv cache_{"XDG_CACHE_HOME", folder_.File("cache").c_str()};
    ScopedEnv data_{"XDG_DATA_HOME", folder_.File("data").c_str()};
    ScopedEnv runtime_{"XDG_RUNTIME_DIR", folder_.File("run").c_str()};
    ScopedEnv platform_{"QT_QPA_PLATFORM", "xcb"};
    testsupport::XSession x_{testsupport::XSession::Options{kWidth, kHeight, false}};
    ScopedEnv display_{"DISPLAY", x_.Display().c_str()};
    testsupport::PrivateBus bus_;
    // Filled in by SetUp only after the bus has proved to have an address.
    std::optional<ScopedEnv> busEnv_;
    // Zero means there is no process to stop.
    pid_t pcmanfm_ = 0;
    std::string picture_;
};

TEST_F(PcmanfmDesktopTest, TheRunningDesktopShowsEachStyleAndReadsItBack) {
    PcmanfmDesktop desktop;
    EXPECT_EQ(desktop.SettingsPath(), folder_.File("config/pcmanfm-qt/default/settings.conf"));
    int notices = 0;
    desktop.Subscribe([&] { ++notices; });
    struct Case {
        const char* name;
        const char* tile;
        const char* style;
        std::vector<Probe> probes;
    };
    // Centred, the 100 x 60 picture covers x 110 to 209 and y 90 to 149, so (130, 100) is red and
    // (5, 5) stays black. Tiled from the corner, (260, 200) is the picture's (60, 20), which is
    // green. Stretched, the quarters meet at (160, 120).
    const Case cases[] = {
        {"centre", "0", "0", {{5, 5, kBlack}, {130, 100, kRed}, {190, 140, kYellow}, {315, 235, kBlack}}},
        {"tile", "1", "0", {{5, 100, kBlue}, {175, 45, kYellow}, {260, 200, kGreen}, {220, 230, kBlue}}},
        {"stretch", "0", "2", {{100, 5, kRed}, {315, 5, kGreen}, {5, 235, kBlue}, {315, 235, kYellow}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.WriteDesktopValue("TileWallpaper", c.tile);
        desktop.WriteDesktopValue("WallpaperStyle", c.style);
        // Counted after the two style writes, so the check below concerns the apply alone.
        const int before = notices;
        desktop.SetDeskWallpaper(picture_);
        // No events are processed between the call and this check, so a notice sent through the
        // event loop would come too late to count.
        EXPECT_EQ(notices, before + 1) << "the notice comes inside the call";
        EXPECT_EQ(ScreenShows(c.probes), "");
        // The stored wallpaper is a symbolic link to the picture, and read_symlink throws if it is
        // anything else.
        EXPECT_EQ(std::filesystem::read_symlink(Saved("Wallpaper")), picture_)
            << "saved under a name of ours";
        // The caller gets back the path it applied, not the name of the link.
        EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), picture_);
        EXPECT_EQ(desktop.ReadDesktopInteger("TileWallpaper"), std::stoi(c.tile));
        EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), std::stoi(c.style));
    }
    // The converted file is rewritten under the same name at every apply: the new picture shows.
    imaging::WriteBmpFile(Quadrants(kYellow, kBlue, kGreen, kRed), picture_);
    // The stretch style of the last case still holds, so the new upper left quarter, yellow,
    // covers (100, 5) and the new lower right one, red, covers (315, 235).
    desktop.SetDeskWallpaper(picture_);
    EXPECT_EQ(ScreenShows({{100, 5, kYellow}, {315, 235, kRed}}), "") << "the same name again";

    // Our own saves raise no notice of their own.
    testsupport::ProcessEventsFor(std::chrono::milliseconds(300));
    const int afterOwn = notices;

    // An empty path takes the picture away. It reads back as kNoWallpaper, and the whole screen
    // returns to the desktop colour.
    desktop.SetDeskWallpaper("");
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), platform::kNoWallpaper);
    EXPECT_EQ(ScreenShows({{5, 5, kBlack}, {160, 120, kBlack}, {315, 235, kBlack}}), "");
    EXPECT_EQ(notices, afterOwn + 1);
}

TEST_F(PcmanfmDesktopTest, AnotherProgramsChangeIsANotice) {
    PcmanfmDesktop desktop;
    desktop.WriteDesktopValue("TileWallpaper", "0");
    desktop.WriteDesktopValue("WallpaperStyle", "0");
    desktop.SetDeskWallpaper(picture_);
    int notices = 0;
    // Subscribed after the test's own apply, whose notice comes inside the call and so is not
    // counted here.
    desktop.Subscribe([&] { ++notices; });

    const std::string other = folder_.File("other.bmp");
    imaging::WriteBmpFile(Quadrants(kBlue, kBlue, kBlue, kBlue), other);
    ASSERT_EQ(x_.Run("pcmanfm-qt --set-wallpaper '" + other + "' --wallpaper-mode stretch"), 0);
    // A change made by another process is noticed through the event loop, so events must be
    // processed while waiting.
    EXPECT_TRUE(ProcessEventsUntil([&] { return notices > 0; })) << "no notice";
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), other);

    // A mode saved by pcmanfm-qt's own dialog holds over the pair of our last apply.
    const int before = notices;
    // Writes the file as another program would; sync() puts the value on disk at once instead of
    // at some later time.
    QSettings settings(QString::fromStdString(desktop.SettingsPath()), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Desktop/WallpaperMode"), QStringLiteral("tile"));
    settings.sync();
    EXPECT_TRUE(ProcessEventsUntil([&] { return notices > before; })) << "no notice";
    // The last apply wrote the pair 0 and 0, which is centre. The file now says tile, so the
    // answer must become 1 and 0.
    EXPECT_EQ(desktop.ReadDesktopInteger("TileWallpaper"), 1);
    EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), 0);
}

TEST_F(PcmanfmDesktopTest, BeforeOurFirstApplyTheDesktopsOwnModeHolds) {
    // No store of ours yet: the mode chosen in pcmanfm-qt's own dialog is the display mode.
    PcmanfmDesktop desktop;
    struct Case {
        const char* mode;
        int tile;
        int style;
    };
    // Each mode becomes a pair of values. Tile and center share style 0, so only the tile flag
    // tells them apart.
    const Case cases[] = {
        {"stretch", 0, 2}, {"tile", 1, 0}, {"fit", 0, 6}, {"zoom", 0, 10}, {"center", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        QSettings settings(QString::fromStdString(desktop.SettingsPath()), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Desktop/WallpaperMode"), QString::fromUtf8(c.mode));
        settings.sync();
        EXPECT_EQ(desktop.ReadDesktopInteger("TileWallpaper"), c.tile);
        EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), c.style);
    }
    // The window's choice, once written, is what the apply uses and reads back.
    desktop.WriteDesktopValue("TileWallpaper", "0");
    desktop.WriteDesktopValue("WallpaperStyle", "0");
    EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), 0);
    desktop.SetDeskWallpaper(picture_);
    EXPECT_EQ(ScreenShows({{5, 5, kBlack}, {130, 100, kRed}, {190, 140, kYellow}}), "");
    EXPECT_EQ(desktop.ReadDesktopInteger("TileWallpaper"), 0);
    EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), 0);
}

TEST_F(PcmanfmDesktopTest, WithoutItsDesktopRunningTheBackendIsUnavailable) {
    testsupport::StopProcess(pcmanfm_);
    // Keeps TearDown from stopping the same pid a second time.
    pcmanfm_ = 0;
    // The constructor itself throws, so a caller never holds a backend without a desktop behind
    // it.
    EXPECT_THROW(PcmanfmDesktop desktop, platform::DesktopUnavailable);
}

}  // namespace
