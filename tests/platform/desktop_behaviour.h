#pragma once
// The behaviour every desktop backend shares, as parametrised tests over one table of backends:
// - each display mode's style pair handed over with a picture and read back, the notice inside the
//   hand-over (a listener that a broadcast wakes before it still sees the old wallpaper), a
//   removal, and a change made by another process arriving as a notice;
// - a picture whose name another program could read as its option or as a command (leading
//   dashes, quotes, spaces, $(...), backquotes, a semicolon) is shown and read back as that name,
//   leaves the desktop program running, and runs nothing.
// A test program instantiates them with the backends it can start:
//
//   INSTANTIATE_TEST_SUITE_P(Desktops, DesktopBehaviourTest, testing::Values(BackendCase{...}), CaseName);

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/desktop_service.h"
#include "platform/desktop/wallpaper_styles.h"
#include "support/process_events.h"

namespace platformtest {

struct BackendCase {
    std::string name;
    // Opens the backend in the session that the test program has started (starting the desktop
    // program it drives, if any).
    std::function<std::unique_ptr<platform::DesktopService>()> open;
    // Another process (or, for the in-memory desktop, the test playing one) shows this picture.
    std::function<void(platform::DesktopService&, const std::string& path)> changeFromOutside;
    // Empty once the screen shows the behaviour's quadrant picture in `displayMode`, else what it
    // shows instead; unset where nothing in the session shows the wallpaper.
    std::function<std::string(int displayMode)> screenShows = {};
    // Whether the desktop program that the backend drives still runs as before; unset where there
    // is none.
    std::function<bool()> desktopRuns = {};
    // Ends what `open` started, so that the next test starts from the bare session; may be unset.
    std::function<void()> close = {};
    // A relative picture name reads back made absolute where the desktop keeps the name in its own
    // settings (it needs the full path); a store of ours keeps the name as the caller gave it.
    bool namesReadBackAbsolute = false;
};

// Two picture files in the test program's session: ours and the other program's, in `folder`,
// below which the desktop programs of the session work. Each program that instantiates the test
// defines this.
struct BehaviourPictures {
    std::string ours;
    std::string theirs;
    std::string folder;
};
BehaviourPictures PicturesForBehaviour();

inline void PrintTo(const BackendCase& backend, std::ostream* out) { *out << backend.name; }

inline std::string CaseName(const testing::TestParamInfo<BackendCase>& info) { return info.param.name; }

class DesktopBehaviourTest : public testing::TestWithParam<BackendCase> {
protected:
    void TearDown() override {
        if (GetParam().close) GetParam().close();
    }
};

TEST_P(DesktopBehaviourTest, StylesHandOverReadBackRemovalAndOtherProgramsChanges) {
    const BackendCase& backend = GetParam();
    const BehaviourPictures pictures = PicturesForBehaviour();
    std::unique_ptr<platform::DesktopService> desktop = backend.open();
    ASSERT_TRUE(desktop);
    std::vector<std::string> notices;  // what Wallpaper read at each notice
    desktop->Subscribe([&] { notices.push_back(desktop->ReadDesktopString("Wallpaper", "<missing>")); });

    for (const imaging::DisplayMode mode :
         {imaging::DisplayMode::Centre, imaging::DisplayMode::Tile, imaging::DisplayMode::Stretch}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const platform::StylePair pair = platform::PairForDisplayMode(mode);
        desktop->WriteDesktopValue("TileWallpaper", std::to_string(pair.tileWallpaper));
        desktop->WriteDesktopValue("WallpaperStyle", std::to_string(pair.wallpaperStyle));
        const std::string before = desktop->ReadDesktopString("Wallpaper", "<missing>");
        notices.clear();
        desktop->BroadcastChange();
        desktop->SetDeskWallpaper(pictures.ours);
        // The broadcast's listener still sees the old wallpaper; the hand-over's sees the new one.
        EXPECT_EQ(notices, (std::vector<std::string>{before, pictures.ours}));
        EXPECT_EQ(desktop->ReadDesktopString("Wallpaper", ""), pictures.ours);
        EXPECT_EQ(desktop->ReadDesktopInteger("TileWallpaper"), pair.tileWallpaper);
        EXPECT_EQ(desktop->ReadDesktopInteger("WallpaperStyle"), pair.wallpaperStyle);
        EXPECT_EQ(platform::DisplayModeForPair({desktop->ReadDesktopInteger("TileWallpaper"),
                                                desktop->ReadDesktopInteger("WallpaperStyle")}),
                  mode);
    }

    // Removal as the program does it: the pair, "(なし)", the broadcast, the empty hand-over.
    const platform::StylePair removal = platform::NoPictureStyle().pair;
    desktop->WriteDesktopValue("TileWallpaper", std::to_string(removal.tileWallpaper));
    desktop->WriteDesktopValue("WallpaperStyle", std::to_string(removal.wallpaperStyle));
    desktop->WriteDesktopValue("Wallpaper", platform::kNoWallpaper);
    notices.clear();
    desktop->BroadcastChange();
    desktop->SetDeskWallpaper("");
    EXPECT_EQ(notices, (std::vector<std::string>{"(なし)", "(なし)"}));
    EXPECT_EQ(desktop->ReadDesktopString("Wallpaper", ""), "(なし)");

    // Shown again, then changed by another process: a notice that reads the other picture.
    desktop->SetDeskWallpaper(pictures.ours);
    testsupport::ProcessEventsFor(std::chrono::milliseconds(300));  // our own echoes, if any, come and go
    notices.clear();
    backend.changeFromOutside(*desktop, pictures.theirs);
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return !notices.empty(); })) << "no notice arrived";
    EXPECT_EQ(desktop->ReadDesktopString("Wallpaper", ""), pictures.theirs);
    if (!notices.empty()) {
        EXPECT_EQ(notices.back(), pictures.theirs);
    }
}

// Names that a desktop program's command line, sway's command language or a shell would read as
// more than a name. The relative ones are handed over from their folder as the current one, so
// that a name read as an option of the desktop program would start with its dashes. A command
// inside a name would leave a file named after its marker below the session's folder or in the
// test's current folder.
struct HostileName {
    const char* what;
    std::string name;
    bool relative;
};

inline const HostileName kHostileNames[] = {
    {"pcmanfm's option to end its desktop, quotes, a command",
     "--desktop-off 'it''s' $(touch made-by-a-shell).bmp", true},
    {"pcmanfm-qt's option to quit, quotes, a substitution", "--quit 'it''s' $(x).bmp", true},
    {"quotes, a semicolon and commands for sway", "it's a \"picture\"; $(touch ran) `touch ran`.bmp", false},
};
inline const char* const kCommandMarkers[] = {"made-by-a-shell", "ran"};

// Where a command inside a name left its marker; "" when none did.
inline std::string MarkerLeft(const std::string& sessionFolder) {
    namespace fs = std::filesystem;
    for (const char* marker : kCommandMarkers) {
        if (fs::exists(marker)) return fs::absolute(marker).string();
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(sessionFolder,
                                                        fs::directory_options::skip_permission_denied, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (it->path().filename() == marker) return it->path().string();
        }
    }
    return "";
}

TEST_P(DesktopBehaviourTest, AHostileFileNameIsShownAndReadBackAsANameAndRunsNothing) {
    namespace fs = std::filesystem;
    const BackendCase& backend = GetParam();
    const BehaviourPictures pictures = PicturesForBehaviour();
    const std::string folder = pictures.folder + "/names";
    fs::create_directories(folder);
    std::unique_ptr<platform::DesktopService> desktop = backend.open();
    ASSERT_TRUE(desktop);
    const platform::StylePair stretch = platform::PairForDisplayMode(imaging::DisplayMode::Stretch);
    for (const HostileName& hostile : kHostileNames) {
        SCOPED_TRACE(hostile.what);
        const std::string absolute = folder + "/" + hostile.name;
        fs::copy_file(pictures.ours, absolute, fs::copy_options::overwrite_existing);
        desktop->WriteDesktopValue("TileWallpaper", std::to_string(stretch.tileWallpaper));
        desktop->WriteDesktopValue("WallpaperStyle", std::to_string(stretch.wallpaperStyle));
        const fs::path previous = fs::current_path();
        fs::current_path(folder);
        const std::string given = hostile.relative ? hostile.name : absolute;
        EXPECT_NO_THROW(desktop->SetDeskWallpaper(given));
        fs::current_path(previous);

        EXPECT_EQ(desktop->ReadDesktopString("Wallpaper", ""),
                  hostile.relative && !backend.namesReadBackAbsolute ? given : absolute);
        if (backend.screenShows) {
            EXPECT_EQ(backend.screenShows(static_cast<int>(imaging::DisplayMode::Stretch)), "");
        }
        if (backend.desktopRuns) {
            EXPECT_TRUE(backend.desktopRuns()) << "the desktop program ended or turned its desktop off";
        }
        EXPECT_EQ(MarkerLeft(pictures.folder), "") << "a command in the file name ran";
    }
}

}  // namespace platformtest
