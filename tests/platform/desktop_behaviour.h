#pragma once
// The behaviour every desktop backend shares, as one parametrised test: each display mode's style
// pair handed over with a picture and read back, the notice inside the hand-over (a listener that a
// broadcast wakes before it still sees the old wallpaper), a removal, and a change made by another
// process arriving as a notice. A test program instantiates it with the backends it can start:
//
//   INSTANTIATE_TEST_SUITE_P(Desktops, DesktopBehaviourTest, testing::Values(BackendCase{...}), CaseName);

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/desktop/desktop_service.h"
#include "platform/desktop/wallpaper_styles.h"
#include "support/poll.h"

namespace platformtest {

struct BackendCase {
    std::string name;
    // Opens the backend in the session that the test program has started.
    std::function<std::unique_ptr<platform::DesktopService>()> open;
    // Another process (or, for the in-memory desktop, the test playing one) shows this picture.
    std::function<void(platform::DesktopService&, const std::string& path)> changeFromOutside;
};

// Two picture files in the test program's session: ours and the other program's. Each program
// that instantiates the test defines this.
struct BehaviourPictures {
    std::string ours;
    std::string theirs;
};
BehaviourPictures PicturesForBehaviour();

inline void PrintTo(const BackendCase& backend, std::ostream* out) { *out << backend.name; }

inline std::string CaseName(const testing::TestParamInfo<BackendCase>& info) { return info.param.name; }

class DesktopBehaviourTest : public testing::TestWithParam<BackendCase> {};

inline bool ProcessEventsUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout = testsupport::kComponentDeadline) {
    const testsupport::Deadline deadline(timeout);
    while (!done()) {
        if (deadline.Passed()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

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
    ProcessEventsUntil([] { return false; },
                       std::chrono::milliseconds(300));  // our own echoes, if any, come and go
    notices.clear();
    backend.changeFromOutside(*desktop, pictures.theirs);
    EXPECT_TRUE(ProcessEventsUntil([&] { return !notices.empty(); })) << "no notice arrived";
    EXPECT_EQ(desktop->ReadDesktopString("Wallpaper", ""), pictures.theirs);
    if (!notices.empty()) {
        EXPECT_EQ(notices.back(), pictures.theirs);
    }
}

}  // namespace platformtest
