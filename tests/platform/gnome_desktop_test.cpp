/*
 * Drives GnomeDesktop against a keyfile of settings and checks it from both sides: through its own
 * reads, and through the gsettings command run as a separate process. The global environment sets
 * the variables before the first test, and the commands inherit them, so both sides use the same
 * folder. Notices of the program's own hand-over are expected inside the call, while those of
 * another process arrive only when ProcessEventsUntil turns the event loop. The tests share the
 * stored keys, so values left by one are still there for the next.
 */
#include "platform/gnome/gnome_desktop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <functional>

#include "scoped_env.h"
#include "temp_folder.h"

namespace {

using platform::GnomeDesktop;
using platformtest::TempFolder;

// GSettings picks its backend and its folders once per process, so every test of this program
// shares one keyfile backend in one temporary configuration folder, set up before first use.
class GnomeSettingsEnvironment : public testing::Environment {
public:
    // The variables must be set before anything touches GSettings, and the application is made
    // after them. The bus address leads nowhere, which keeps the tests off the real session bus.
    void SetUp() override {
        ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
        ::setenv("XDG_CONFIG_HOME", folder_.File("config").c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvane-test-bus", 1);
        // QCoreApplication keeps references to argc and argv, so they must outlive it; statics do.
        static int argc = 1;
        static char name[] = "gnome_desktop_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Ends the application while gtest is still running, since the environment object itself lives
    // on until gtest lets go of it.
    void TearDown() override { app_.reset(); }

private:
    // Holds the settings for the whole run; a folder per test would not work, because the path is
    // picked up once.
    TempFolder folder_;
    std::unique_ptr<QCoreApplication> app_;
};

// Registration happens during static initialisation, before main can start the tests. Gtest takes
// ownership of the object, so nothing here may delete it.
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new GnomeSettingsEnvironment);

// What another process sees: `gsettings get` of a background key, without the quotes.
std::string OutsideValue(const std::string& key) {
    std::string text;
    // If the pipe cannot be opened, the text stays empty.
    if (FILE* pipe = ::popen(("gsettings get org.gnome.desktop.background " + key).c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
        ::pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\'')) text.pop_back();
    // The output 'centered' with its line break has lost the break and the closing quote by now,
    // and loses the opening one here. An empty string, printed as two quotes, is already used up
    // by the loop above, hence the check before front().
    if (!text.empty() && text.front() == '\'') text.erase(0, 1);
    return text;
}

// The double quotes keep the shell from cutting a value at a blank or taking #102030 for a
// comment. A failed ASSERT_EQ leaves only this helper; the calling test goes on.
void SetOutside(const std::string& key, const std::string& value) {
    ASSERT_EQ(
        std::system(("gsettings set org.gnome.desktop.background " + key + " \"" + value + "\"").c_str()), 0);
}

// Tests the condition before the clock, so a condition that already holds returns true without
// handling any event. After about ten seconds it gives up with false, which the caller has to
// check.
bool ProcessEventsUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Returns at once when no event is pending, so the short sleep below keeps the loop from
        // spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ::usleep(5000);
    }
    return true;
}

TEST(GnomeDesktop, HandsOverPicturesInEachStyleAndReadsThemBack) {
    // GLib ends the whole program when settings are opened for a schema that is not installed;
    // this stops with a plain failure first.
    ASSERT_TRUE(GnomeDesktop::SchemaInstalled());
    TempFolder pictures;
    // A name that must be escaped in a URI.
    const std::string path = pictures.File("花 の#壁紙.bmp");
    struct Case {
        const char* tile;
        const char* style;
        const char* options;
    };
    // A tile of 1 gives wallpaper; with tile 0 the style decides between centered and stretched.
    const Case cases[] = {{"0", "0", "centered"}, {"1", "0", "wallpaper"}, {"0", "2", "stretched"}};
    GnomeDesktop desktop;
    int notices = 0;
    desktop.Subscribe([&] { ++notices; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        desktop.WriteDesktopValue("TileWallpaper", c.tile);
        desktop.WriteDesktopValue("WallpaperStyle", c.style);
        // The written values must read back before the hand-over has turned them into
        // picture-options.
        EXPECT_EQ(desktop.ReadDesktopInteger("TileWallpaper"), std::stoi(c.tile));
        EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), std::stoi(c.style));
        // Counted just before the call: the hand-over changes several keys but must raise exactly
        // one notice.
        const int before = notices;
        desktop.SetDeskWallpaper(path);
        EXPECT_EQ(notices, before + 1) << "the notice comes inside the call";
        EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", "<missing>"), path);
        EXPECT_EQ(OutsideValue("picture-options"), c.options);
        // The blank becomes %20, the # becomes %23, and each Japanese character gives three
        // escaped bytes, 花 being %E8%8A%B1. The folder is inserted as it is, so its path must need
        // no escaping.
        EXPECT_EQ(OutsideValue("picture-uri"),
                  "file://" + pictures.Path() + "/%E8%8A%B1%20%E3%81%AE%23%E5%A3%81%E7%B4%99.bmp");
        EXPECT_EQ(OutsideValue("picture-uri-dark"), OutsideValue("picture-uri"));
    }
}

TEST(GnomeDesktop, RemovalIsPictureOptionsNoneAndTheStyleWaitsForTheHandOver) {
    GnomeDesktop desktop;
    const std::string path = "/usr/share/backgrounds/kelvane-test.bmp";
    desktop.WriteDesktopValue("TileWallpaper", "1");
    desktop.WriteDesktopValue("WallpaperStyle", "0");
    desktop.SetDeskWallpaper(path);
    ASSERT_EQ(OutsideValue("picture-options"), "wallpaper");

    // Records what a subscriber reads at the moment of each notice. Subscribing after the first
    // hand-over keeps that one out of the list.
    std::vector<std::string> seen;
    desktop.Subscribe([&] { seen.push_back(desktop.ReadDesktopString("Wallpaper", "")); });
    // Removal as the program does it: three values, the broadcast, the empty path.
    desktop.WriteDesktopValue("TileWallpaper", "0");
    desktop.WriteDesktopValue("WallpaperStyle", "0");
    EXPECT_EQ(OutsideValue("picture-options"), "wallpaper") << "a written style waits for the hand-over";
    desktop.WriteDesktopValue("Wallpaper", platform::kNoWallpaper);
    EXPECT_TRUE(seen.empty()) << "our own write raised a notice of its own";
    desktop.BroadcastChange();
    desktop.SetDeskWallpaper("");
    // One entry comes from the broadcast and one from the empty path, so the removal must already
    // be readable at the broadcast.
    EXPECT_EQ(seen, (std::vector<std::string>{"(なし)", "(なし)"}));
    EXPECT_EQ(OutsideValue("picture-options"), "none");
    EXPECT_EQ(desktop.ReadDesktopInteger("TileWallpaper"), 0);
    EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), 0);

    // The next apply shows a picture again, centred as written.
    desktop.SetDeskWallpaper(path);
    EXPECT_EQ(OutsideValue("picture-options"), "centered");
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), path);
}

TEST(GnomeDesktop, AnotherProcessesChangesArriveAsNotices) {
    GnomeDesktop desktop;
    // Starts from tile 1 so that the scaled row can show the written value being dropped: it must
    // then read 0.
    desktop.WriteDesktopValue("TileWallpaper", "1");
    desktop.WriteDesktopValue("WallpaperStyle", "0");
    int notices = 0;
    desktop.Subscribe([&] { ++notices; });
    struct Change {
        const char* key;
        const char* value;
        std::function<void()> check;
    };
    // The rows build on each other. The one with none hides the picture, so rows that expect a
    // path must come before it, and the part after the loop relies on none still being set.
    const Change changes[] = {
        {"picture-uri", "file:///elsewhere/picture%20one.jpg",
         [&] { EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), "/elsewhere/picture one.jpg"); }},
        {"picture-options", "scaled",
         [&] {
             // Another program chose the style: what we wrote no longer holds; scaled selects no mode.
             EXPECT_EQ(desktop.ReadDesktopInteger("TileWallpaper"), 0);
             EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), 6);
         }},
        {"picture-options", "spanned", [&] { EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), 22); }},
        {"picture-uri", "https://example.org/picture.jpg",
         [&] { EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), "https://example.org/picture.jpg"); }},
        {"picture-options", "none", [&] { EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), "(なし)"); }},
        {"primary-color", "#102030",
         [&] {
             EXPECT_EQ(desktop.DesktopColour(), (imaging::Rgb{0x10, 0x20, 0x30}));
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(std::string(change.key) + " " + change.value);
        // Taken before the change, so that a notice left from an earlier row cannot satisfy the
        // wait.
        const int before = notices;
        SetOutside(change.key, change.value);
        EXPECT_TRUE(ProcessEventsUntil([&] { return notices > before; })) << "no notice arrived";
        change.check();
    }

    // A key we do not show changes nothing we show: it raises no notice of its own, so the first
    // notice after it is the one of the picture.
    const int before = notices;
    SetOutside("picture-opacity", "50");
    SetOutside("picture-uri", "file:///after/opacity.bmp");
    EXPECT_TRUE(ProcessEventsUntil([&] { return notices > before; }));
    EXPECT_EQ(notices, before + 1);
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), "(なし)") << "picture-options is still none";
    // The picture set while hidden must appear now without being written again.
    SetOutside("picture-options", "centered");
    EXPECT_TRUE(ProcessEventsUntil([&] { return notices > before + 1; }));
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), "/after/opacity.bmp");
}

// The unreachable bus address from SetUp has to give a plain false, not an error.
TEST(GnomeDesktop, ScreenSaverWithoutASessionBusIsNotRunning) {
    GnomeDesktop desktop;
    EXPECT_FALSE(desktop.ScreenSaverRunning());
}

}  // namespace
