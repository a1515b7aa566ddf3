// LXDE's backend against a real `pcmanfm --desktop` on a private Xvfb: what its desktop window
// shows after each apply, what reads back, other programs' changes, a missing file, profiles.
// Outside file names are rows of the shared behaviour table (desktop_behaviour.h).

#include "platform/desktop/lxde/lxde_desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "imaging/codecs/bmp_writer.h"
#include "platform/desktop/lxde/lxde_desktop_items.h"
#include "platform/desktop/wallpaper_styles.h"
#include "support/core_application.h"
#include "support/desktop_components.h"
#include "support/file_text.h"
#include "support/poll.h"
#include "support/process_events.h"
#include "support/scoped_env.h"
#include "support/screen_shot.h"
#include "support/temporary_folder.h"
#include "support/x_session.h"

namespace {

using platform::LxdeDesktop;
using testsupport::ScopedEnv;
using testsupport::TemporaryFolder;

using testsupport::ProcessEventsUntil;

TEST(LxdeDesktopItems, GroupStarValuesAsPcmanfmWritesThem) {
    struct Case {
        const char* text;
        platform::DesktopFileManager::Settings expected;
    };
    const Case cases[] = {
        {"[*]\nwallpaper_mode=crop\nwallpaper_common=1\nwallpaper=/p/a.bmp\ndesktop_bg=#102030\n",
         {"/p/a.bmp", "crop", "#102030"}},
        // Written unescaped: a leading blank, backslashes and "=" belong to the name; CR LF lines.
        {"# saved\r\n[*]\r\nwallpaper= /p/x\\sy=z é.bmp\r\nwallpaper_mode=tile\r\n",
         {" /p/x\\sy=z é.bmp", "tile", ""}},
        // Only group "*" counts; a key of another group, or one that merely starts the same, does not.
        {"[other]\nwallpaper=/no.bmp\n[*]\nwallpaper_mode=fit\nwallpapers_configured=2\n", {"", "fit", ""}},
        {"", {}},
        {"garbage without groups = yes\n\x01\x02", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::ParseLxdeDesktopItems(c.text), c.expected);
    }
}

class LxdeDesktopTest : public testing::Test {
protected:
    LxdeDesktopTest() { testsupport::CoreApplication(); }

    void SetUp() override {
        ASSERT_TRUE(x_.Ok());
        ASSERT_FALSE(bus_.Address().empty()) << "dbus-daemon did not start";
        busEnv_.emplace("DBUS_SESSION_BUS_ADDRESS", bus_.Address().c_str());
        std::filesystem::create_directories(folder_.File("home/Desktop"));
        StartDesktop({"pcmanfm", "--desktop"}, "default");
        picture_ = folder_.File("quadrants.bmp");
        testsupport::WriteQuadrantBmp(picture_);
    }

    void TearDown() override {
        if (pcmanfm_ > 0) testsupport::StopProcess(pcmanfm_);
    }

    // Starts pcmanfm's desktop; ready once its desktop window is up and it has saved its profile's
    // file (a command sent before would start a desktop of its own).
    void StartDesktop(const std::vector<std::string>& argv, const std::string& profile) {
        pcmanfm_ = testsupport::SpawnProcess(argv, folder_.File("pcmanfm.log"));
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return std::filesystem::exists(Settings(profile)) &&
                   x_.Run("xwininfo -root -children | grep -q '(\"pcmanfm\" \"Pcmanfm\")  640x480'") == 0;
        })) << "pcmanfm's desktop did not come up";
    }

    std::string Settings(const std::string& profile) const {
        return folder_.File("config/pcmanfm/" + profile + "/desktop-items-0.conf");
    }
    platform::DesktopFileManager::Settings Saved(const std::string& profile = "default") const {
        return platform::ParseLxdeDesktopItems(testsupport::ReadText(Settings(profile)));
    }

    // Empty once the screen shows the quadrants as `displayMode` lays them out (it may take a moment).
    std::string ScreenShows(int displayMode) const {
        return testsupport::WaitForQuadrants(x_.Display(), displayMode);
    }

    // Empty once every probed point shows `colour`.
    std::string ScreenIsPlain(imaging::Rgb colour) const {
        std::string difference;
        for (const testsupport::Deadline deadline; !deadline.Passed();) {
            const imaging::Bitmap shot = testsupport::ScreenShot(x_.Display());
            difference = shot.Empty() ? "no screen" : "";
            constexpr std::pair<int, int> kProbes[] = {{5, 5}, {320, 240}, {200, 100}, {634, 474}};
            for (const auto& [x, y] : kProbes) {
                if (!difference.empty()) break;
                const imaging::Rgb seen = shot.Pixel(x, y);
                if (!(seen == colour))
                    difference = "at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                                 std::to_string(seen.red) + "," + std::to_string(seen.green) + "," +
                                 std::to_string(seen.blue);
            }
            if (difference.empty()) return "";
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return difference;
    }

    TemporaryFolder folder_;
    ScopedEnv home_{"HOME", folder_.File("home").c_str()};
    ScopedEnv config_{"XDG_CONFIG_HOME", folder_.File("config").c_str()};
    ScopedEnv cache_{"XDG_CACHE_HOME", folder_.File("cache").c_str()};
    ScopedEnv data_{"XDG_DATA_HOME", folder_.File("data").c_str()};
    ScopedEnv runtime_{"XDG_RUNTIME_DIR", folder_.File("run").c_str()};
    // Local files only: with GVfs installed (the MATE desktop brings it) pcmanfm would put a Trash
    // icon over the top-left corner of the picture.
    ScopedEnv vfs_{"GIO_USE_VFS", "local"};
    ScopedEnv noAccessibility_{"NO_AT_BRIDGE", "1"};
    testsupport::XSession x_{testsupport::XSession::Options{640, 480, false}};
    ScopedEnv display_{"DISPLAY", x_.Display().c_str()};
    testsupport::PrivateBus bus_;
    std::optional<ScopedEnv> busEnv_;
    pid_t pcmanfm_ = 0;
    std::string picture_;
};

TEST_F(LxdeDesktopTest, TheRunningDesktopShowsEachStyleAndReadsItBack) {
    LxdeDesktop desktop;
    EXPECT_EQ(desktop.SettingsPath(), Settings("default"));
    int notices = 0;
    desktop.Subscribe([&] { ++notices; });
    struct Case {
        const char* name;
        imaging::DisplayMode mode;
        const char* saved;  // pcmanfm's own name for it
    };
    const Case cases[] = {
        {"centre", imaging::DisplayMode::Centre, "center"},
        {"tile", imaging::DisplayMode::Tile, "tile"},
        {"stretch", imaging::DisplayMode::Stretch, "stretch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::StylePair pair = platform::PairForDisplayMode(c.mode);
        desktop.WriteDesktopValue("TileWallpaper", std::to_string(pair.tileWallpaper));
        desktop.WriteDesktopValue("WallpaperStyle", std::to_string(pair.wallpaperStyle));
        const int before = notices;
        desktop.SetDeskWallpaper(picture_);
        EXPECT_EQ(notices, before + 1) << "the notice comes inside the call";
        EXPECT_EQ(ScreenShows(static_cast<int>(c.mode)), "");
        const platform::DesktopFileManager::Settings saved = Saved();
        EXPECT_EQ(saved.mode, c.saved);
        EXPECT_EQ(std::filesystem::read_symlink(saved.wallpaper), picture_) << "saved under a name of ours";
        EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), picture_);
        EXPECT_EQ(desktop.ReadDesktopInteger("TileWallpaper"), pair.tileWallpaper);
        EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), pair.wallpaperStyle);
    }
    // The converted file is rewritten under the same name at every apply: the new picture shows.
    imaging::Bitmap plain(320, 240);
    plain.Fill({0, 0, 255});
    imaging::WriteBmpFile(plain, picture_);
    desktop.SetDeskWallpaper(picture_);
    EXPECT_EQ(ScreenIsPlain({0, 0, 255}), "") << "the same name again";

    // Our own saves raise no notice of their own.
    testsupport::ProcessEventsFor(std::chrono::milliseconds(300));
    const int afterOwn = notices;

    // Removal: the desktop colour alone, and no picture reads back.
    desktop.SetDeskWallpaper("");
    EXPECT_EQ(Saved().mode, "color");
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), platform::kNoWallpaper);
    EXPECT_EQ(ScreenIsPlain(desktop.DesktopColour()), "");
    EXPECT_EQ(notices, afterOwn + 1);
}

TEST_F(LxdeDesktopTest, AnotherProgramsChangeIsANoticeWithItsPictureAndMode) {
    LxdeDesktop desktop;
    desktop.WriteDesktopValue("TileWallpaper", "0");
    desktop.WriteDesktopValue("WallpaperStyle", "0");
    desktop.SetDeskWallpaper(picture_);
    int notices = 0;
    desktop.Subscribe([&] { ++notices; });

    struct Case {
        const char* mode;
        platform::StylePair pair;
    };
    // Modes only pcmanfm's own dialog or command chooses read back as the pair of that style.
    const Case cases[] = {{"tile", {1, 0}}, {"fit", {0, 6}}, {"crop", {0, 10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string other = folder_.File(std::string("other-") + c.mode + ".bmp");
        testsupport::WriteQuadrantBmp(other);
        const int before = notices;
        ASSERT_EQ(x_.Run("pcmanfm --set-wallpaper='" + other + "' --wallpaper-mode=" + c.mode), 0);
        EXPECT_TRUE(ProcessEventsUntil([&] { return notices > before; })) << "no notice";
        EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), other);
        EXPECT_EQ(desktop.ReadDesktopInteger("TileWallpaper"), c.pair.tileWallpaper);
        EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), c.pair.wallpaperStyle);
    }
}

TEST_F(LxdeDesktopTest, AMissingFileIsRefusedWithItsNameAndTheDesktopKeepsWhatItShows) {
    LxdeDesktop desktop;
    desktop.WriteDesktopValue("TileWallpaper", "0");
    desktop.WriteDesktopValue("WallpaperStyle", "2");
    desktop.SetDeskWallpaper(picture_);
    try {
        desktop.SetDeskWallpaper(folder_.File("missing.bmp"));
        ADD_FAILURE() << "no error";
    } catch (const platform::DesktopUnavailable& error) {
        EXPECT_NE(std::string(error.what()).find(folder_.File("missing.bmp")), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), picture_);
    EXPECT_EQ(ScreenShows(2), "");
}

TEST_F(LxdeDesktopTest, TheRunningDesktopsProfileIsFollowedAndWithoutOneTheBackendIsUnavailable) {
    testsupport::StopProcess(pcmanfm_);
    pcmanfm_ = 0;
    EXPECT_THROW(LxdeDesktop desktop, platform::DesktopUnavailable);

    // An LXDE session starts its desktop with the profile "LXDE".
    StartDesktop({"pcmanfm", "--desktop", "--profile", "LXDE"}, "LXDE");
    LxdeDesktop desktop;
    EXPECT_EQ(desktop.SettingsPath(), Settings("LXDE"));
    desktop.WriteDesktopValue("TileWallpaper", "1");
    desktop.WriteDesktopValue("WallpaperStyle", "0");
    desktop.SetDeskWallpaper(picture_);
    EXPECT_EQ(ScreenShows(1), "");
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), picture_);
    EXPECT_EQ(Saved("LXDE").mode, "tile");
}

// pcmanfm's desktop window covers the root: on a bare X display the factory chooses this backend
// over drawing on the root, and so does an LXDE session.
TEST_F(LxdeDesktopTest, ItsDesktopWindowChoosesThisBackend) {
    ScopedEnv forced("KELVANE_DESKTOP", nullptr);
    ScopedEnv sway("SWAYSOCK", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    for (const char* session : {static_cast<const char*>(nullptr), "LXDE"}) {
        SCOPED_TRACE(session ? session : "bare X");
        ScopedEnv named("XDG_CURRENT_DESKTOP", session);
        const std::unique_ptr<platform::DesktopService> chosen = platform::CreateDesktopService();
        EXPECT_NE(dynamic_cast<LxdeDesktop*>(chosen.get()), nullptr);
    }
}

}  // namespace
