/*
 * Runs one set of tests over the GNOME, Cinnamon and MATE background schemas, then checks the
 * colour parser by itself. The fixture hands each test its schema, whose fields decide what to
 * expect: the name of the picture key, whether it holds a URI or a plain path, and whether
 * picture-options knows none. As a second view of the settings, the gsettings command reads and
 * writes the same keyfile from another process. Notices of outside changes need the event loop,
 * whereas those of the desktop's own hand-over must come inside the call.
 */
#include "platform/desktop/gsettings/gsettings_desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include "platform/desktop/desktop_colour_text.h"
#include "support/core_application.h"
#include "support/process_events.h"
#include "support/temporary_folder.h"

namespace {

using platform::BackgroundSchema;
using platform::GSettingsDesktop;
using testsupport::TemporaryFolder;

// GSettings picks its backend and its folders once per process, so every test of this program
// shares one keyfile backend in one temporary configuration folder, set up before first use.
class GSettingsEnvironment : public testing::Environment {
public:
    // These variables must stand before the first use of GSettings, and the child processes
    // started by the tests inherit them. With the bus address leading nowhere, the real session is
    // left out.
    void SetUp() override {
        ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
        ::setenv("XDG_CONFIG_HOME", folder_.File("config").c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvane-test-bus", 1);
        // Comes last, when the variables are already in place.
        testsupport::CoreApplication();
    }

private:
    // Belongs to the environment and not to a test, because the configuration path cannot change
    // once GSettings has read it.
    TemporaryFolder folder_;
};

// Created before main runs, so it is registered by the time the tests start. Gtest owns and
// deletes the object.
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new GSettingsEnvironment);

}  // namespace

namespace platform {
// Test names say which schema; gtest would print its bytes.
void PrintTo(const BackgroundSchema& schema, std::ostream* out) { *out << schema.id; }
}  // namespace platform

namespace {

// Every desktop served through GSettings, with the picture key as another process reads it.
class GSettingsDesktopTest : public testing::TestWithParam<BackgroundSchema> {
protected:
    // GetParam is valid only while a parameterised test runs, so this cannot serve in static or
    // global code.
    const BackgroundSchema& Schema() const { return GetParam(); }
    // What the picture key holds for a path: its file URI or the path itself.
    std::string PictureValue(const std::string& path, const std::string& escapedName) const {
        if (!Schema().pictureIsUri) return path;
        return "file://" + path.substr(0, path.rfind('/') + 1) + escapedName;
    }
    std::string OutsideValue(const std::string& key) const;
    void SetOutside(const std::string& key, const std::string& value) const;
};

// Each TEST_P below runs once for every schema in this list.
INSTANTIATE_TEST_SUITE_P(Desktops, GSettingsDesktopTest,
                         testing::Values(platform::kGnomeBackground, platform::kCinnamonBackground,
                                         platform::kMateBackground),
                         [](const testing::TestParamInfo<BackgroundSchema>& info) {
                             // Gtest requires these names to be unique. A further schema would
                             // fall into Cinnamon or Mate here and clash, so it needs a branch of
                             // its own.
                             return std::string(info.param.id) == platform::kGnomeBackground.id ? "Gnome"
                                    : info.param.pictureIsUri                                   ? "Cinnamon"
                                                                                                : "Mate";
                         });

// What another process sees: `gsettings get` of a background key, without the quotes.
std::string GSettingsDesktopTest::OutsideValue(const std::string& key) const {
    std::string text;
    // The schema's id goes into the command, so the same key name is looked up in the schema under
    // test. Without a pipe the result is empty.
    if (FILE* pipe = ::popen(("gsettings get " + std::string(Schema().id) + " " + key).c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
        ::pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\'')) text.pop_back();
    // Only the opening quote can be left here. For an empty string, printed as two quotes, the
    // loop above has removed everything, and front() on an empty text would be undefined.
    if (!text.empty() && text.front() == '\'') text.erase(0, 1);
    return text;
}

// Has to return void because ASSERT_EQ leaves by a plain return; that ends this helper, not the
// test. The quotes around the value let an empty one reach gsettings as an argument and keep
// #102030 from starting a shell comment.
void GSettingsDesktopTest::SetOutside(const std::string& key, const std::string& value) const {
    ASSERT_EQ(
        std::system(("gsettings set " + std::string(Schema().id) + " " + key + " \"" + value + "\"").c_str()),
        0);
}

using testsupport::ProcessEventsUntil;

TEST_P(GSettingsDesktopTest, HandsOverPicturesInEachStyleAndReadsThemBack) {
    // Checked before any desktop is made, because GLib aborts the program over a missing schema.
    ASSERT_TRUE(GSettingsDesktop::SchemaInstalled(Schema()));
    TemporaryFolder pictures;
    // A name that must be escaped in a URI.
    const std::string path = pictures.File("花 の#壁紙.bmp");
    struct Case {
        const char* tile;
        const char* style;
        const char* options;
    };
    // The option names are the same for all three schemas: tile 1 means wallpaper, otherwise style
    // 0 means centered and style 2 stretched.
    const Case cases[] = {{"0", "0", "centered"}, {"1", "0", "wallpaper"}, {"0", "2", "stretched"}};
    GSettingsDesktop desktop(Schema());
    int notices = 0;
    desktop.Subscribe([&] { ++notices; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        desktop.WriteDesktopValue("TileWallpaper", c.tile);
        desktop.WriteDesktopValue("WallpaperStyle", c.style);
        EXPECT_EQ(desktop.ReadDesktopInteger("TileWallpaper"), std::stoi(c.tile));
        EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), std::stoi(c.style));
        // Taken after the two style writes, so the difference of one belongs to the hand-over
        // alone, however many keys it sets.
        const int before = notices;
        desktop.SetDeskWallpaper(path);
        EXPECT_EQ(notices, before + 1) << "the notice comes inside the call";
        EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", "<missing>"), path);
        EXPECT_EQ(OutsideValue("picture-options"), c.options);
        // MATE must hold the bare path, the other two the URI, in which 花 appears as its three
        // UTF-8 bytes %E8%8A%B1.
        EXPECT_EQ(OutsideValue(Schema().pictureKey),
                  PictureValue(path, "%E8%8A%B1%20%E3%81%AE%23%E5%A3%81%E7%B4%99.bmp"));
        if (Schema().id == platform::kGnomeBackground.id) {
            EXPECT_EQ(OutsideValue("picture-uri-dark"), OutsideValue("picture-uri"));
        }
    }
}

TEST_P(GSettingsDesktopTest, RemovalShowsNoPictureAndTheStyleWaitsForTheHandOver) {
    GSettingsDesktop desktop(Schema());
    const std::string path = "/usr/share/backgrounds/kelvane-test.bmp";
    desktop.WriteDesktopValue("TileWallpaper", "1");
    desktop.WriteDesktopValue("WallpaperStyle", "0");
    desktop.SetDeskWallpaper(path);
    ASSERT_EQ(OutsideValue("picture-options"), "wallpaper");

    // Filled with the picture as read inside each notice, which shows whether the state is already
    // complete when subscribers hear of it.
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
    // The broadcast and the empty path account for one notice each. Three entries would mean that
    // a plain write had raised one too.
    EXPECT_EQ(seen, (std::vector<std::string>{"(なし)", "(なし)"}));
    // A schema with none hides the picture through the option; one without it can only empty the
    // picture key.
    if (Schema().hasNoneOption) {
        EXPECT_EQ(OutsideValue("picture-options"), "none");
    } else {
        EXPECT_EQ(OutsideValue(Schema().pictureKey), "");
    }
    // The removal must not disturb the written style, since the next hand-over uses it.
    EXPECT_EQ(desktop.ReadDesktopInteger("TileWallpaper"), 0);
    EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), 0);

    // The next apply shows a picture again, centred as written.
    desktop.SetDeskWallpaper(path);
    EXPECT_EQ(OutsideValue("picture-options"), "centered");
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), path);
}

TEST_P(GSettingsDesktopTest, AnotherProcessesChangesArriveAsNotices) {
    GSettingsDesktop desktop(Schema());
    // A tile of 1 differs from what the scaled row expects, so that row fails if the old written
    // value survives.
    desktop.WriteDesktopValue("TileWallpaper", "1");
    desktop.WriteDesktopValue("WallpaperStyle", "0");
    int notices = 0;
    desktop.Subscribe([&] { ++notices; });
    // Both forms name the same file, so the check after it can expect one path for every schema.
    const std::string elsewhere =
        Schema().pictureIsUri ? "file:///elsewhere/picture%20one.jpg" : "/elsewhere/picture one.jpg";
    struct Change {
        std::string key;
        std::string value;
        std::function<void()> check;
    };
    // The rows run in this order on one desktop, and each check sees the effects of the rows
    // before it.
    std::vector<Change> changes{
        {Schema().pictureKey, elsewhere,
         [&] { EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), "/elsewhere/picture one.jpg"); }},
        {"picture-options", "scaled",
         [&] {
             // Another program chose the style: what we wrote no longer holds; scaled selects no mode.
             EXPECT_EQ(desktop.ReadDesktopInteger("TileWallpaper"), 0);
             EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), 6);
         }},
        {"picture-options", "spanned", [&] { EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), 22); }},
        {"primary-color", "#102030",
         [&] {
             EXPECT_EQ(desktop.DesktopColour(), (imaging::Rgb{0x10, 0x20, 0x30}));
         }},
    };
    // A URI that is no file has no path to turn into, so it must come back unchanged. A schema
    // with plain paths has no such case.
    if (Schema().pictureIsUri) {
        changes.push_back({"picture-uri", "https://example.org/picture.jpg", [&] {
                               EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""),
                                         "https://example.org/picture.jpg");
                           }});
    }
    // The way to show no picture differs by schema, as in the removal test: the option none, or an
    // empty picture key.
    const std::string noPictureKey = Schema().hasNoneOption ? "picture-options" : Schema().pictureKey;
    const std::string noPictureValue = Schema().hasNoneOption ? "none" : "";
    // Added last because it hides the picture; a row after it that expects a path would read (なし)
    // where the option is none.
    changes.push_back({noPictureKey, noPictureValue,
                       [&] { EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), "(なし)"); }});
    for (const Change& change : changes) {
        SCOPED_TRACE(change.key + " " + change.value);
        const int before = notices;
        SetOutside(change.key, change.value);
        // Only the arrival matters here, so more than one notice is accepted; the exact count is
        // checked after the loop.
        EXPECT_TRUE(ProcessEventsUntil([&] { return notices > before; })) << "no notice arrived";
        change.check();
    }

    // A key we do not show changes nothing we show: it raises no notice of its own, so the first
    // notice after it is the one of the picture.
    const int before = notices;
    SetOutside("picture-opacity", "50");
    SetOutside(Schema().pictureKey,
               Schema().pictureIsUri ? "file:///after/opacity.bmp" : "/after/opacity.bmp");
    EXPECT_TRUE(ProcessEventsUntil([&] { return notices > before; }));
    EXPECT_EQ(notices, before + 1);
    // Where none is an option, a new picture stays hidden until the option changes, which takes a
    // second notice. Without it, the new path alone has already ended the empty state.
    if (Schema().hasNoneOption) {
        EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), "(なし)") << "picture-options is still none";
        SetOutside("picture-options", "centered");
        EXPECT_TRUE(ProcessEventsUntil([&] { return notices > before + 1; }));
    }
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), "/after/opacity.bmp");
}

TEST(GSettingsColour, Colours) {
    struct Case {
        const char* text;
        std::optional<imaging::Rgb> colour;
    };
    // One, two or four hex digits per channel are accepted. A single digit is doubled, so #F0a
    // gives ff 00 aa; of four digits the upper two count, so ffff 8000 0000 gives ff 80 00. A
    // missing #, five digits or a letter beyond f gives no colour.
    const Case cases[] = {
        {"#023c88", imaging::Rgb{0x02, 0x3c, 0x88}},
        {"#F0a", imaging::Rgb{0xff, 0x00, 0xaa}},
        {"#ffff80000000", imaging::Rgb{0xff, 0x80, 0x00}},
        {"023c88", std::nullopt},
        {"#023c8", std::nullopt},
        {"#02zc88", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::ParseColour(c.text), c.colour);
    }
}

// The desktop must answer false when the bus cannot be reached, whatever the schema.
TEST_P(GSettingsDesktopTest, ScreenSaverWithoutASessionBusIsNotRunning) {
    GSettingsDesktop desktop(Schema());
    EXPECT_FALSE(desktop.ScreenSaverRunning());
}

}  // namespace
