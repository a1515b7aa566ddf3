/*
 * Checks the in-memory desktop that stands in for a real one, with no display or other process
 * involved. Applied values and pictures go into its store, subscribers are called back inside the
 * same call, and the calls are logged in order. The tests compare three views of that state: what
 * reads back, what counts as shown and what the log holds. They also drive the controls that play
 * another program, a refused hand-over or a running screen saver.
 */
#include "platform/desktop/memory/memory_desktop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using platform::MemoryDesktop;
using testing::ElementsAre;

TEST(MemoryDesktop, RecordsAnApplyAndARemovalInOrderWithSynchronousNotices) {
    MemoryDesktop desktop;
    // Seeds the old picture without leaving an entry in the call log, as the list expected below
    // shows.
    desktop.SetStoredValue("Wallpaper", "/old.bmp");
    std::vector<std::string> seenByNotices;
    // Reading inside the callback captures the value at the moment of the notice, so the list
    // shows the order of events and not just their number.
    desktop.Subscribe([&] { seenByNotices.push_back(desktop.ReadDesktopString("Wallpaper", "")); });

    desktop.WriteDesktopValue("TileWallpaper", "1");
    desktop.WriteDesktopValue("WallpaperStyle", "0");
    desktop.BroadcastChange();
    desktop.SetDeskWallpaper("/p/Kelvane.bmp");
    EXPECT_EQ(desktop.ShownWallpaper().path, "/p/Kelvane.bmp");
    EXPECT_EQ(desktop.ShownWallpaper().tileWallpaper, 1);
    EXPECT_EQ(desktop.ShownWallpaper().wallpaperStyle, 0);

    desktop.WriteDesktopValue("TileWallpaper", "0");
    desktop.WriteDesktopValue("WallpaperStyle", "0");
    // The store already holds "no wallpaper" before the broadcast, so both notices of the removal
    // see it. In the apply above, Wallpaper was not written first, so its broadcast still saw
    // /old.bmp.
    desktop.WriteDesktopValue("Wallpaper", platform::kNoWallpaper);
    desktop.BroadcastChange();
    desktop.SetDeskWallpaper("");

    // The broadcast's notice sees the previous wallpaper; the hand-over's the new one.
    EXPECT_THAT(seenByNotices, ElementsAre("/old.bmp", "/p/Kelvane.bmp", "(なし)", "(なし)"));
    // ChangeCalls leaves reads out, while Calls keeps them. The two writes and the broadcast take
    // places 0 to 2 there, so the read made by the first notice is at 3.
    EXPECT_THAT(desktop.ChangeCalls(),
                ElementsAre("WriteDesktopValue TileWallpaper=1", "WriteDesktopValue WallpaperStyle=0",
                            "BroadcastChange", "SetDeskWallpaper /p/Kelvane.bmp",
                            "WriteDesktopValue TileWallpaper=0", "WriteDesktopValue WallpaperStyle=0",
                            "WriteDesktopValue Wallpaper=(なし)", "BroadcastChange", "SetDeskWallpaper "));
    // Reads are recorded where they happened: inside the notices.
    EXPECT_EQ(desktop.Calls().at(3), "ReadDesktopString Wallpaper -> /old.bmp");
    // The two views differ after a removal: the shown path is empty, as handed over, while the
    // stored value keeps the marker text.
    EXPECT_EQ(desktop.ShownWallpaper().path, "");
    EXPECT_EQ(desktop.StoredValue("Wallpaper"), "(なし)");
}

// Several monitors: only the kind it was made to offer is taken, the other is refused with the
// reason; what it took is kept until the next hand-over of another kind, and Wallpaper reads the
// composed picture or the primary monitor's.
TEST(MemoryDesktop, TakesTheKindOfSeveralMonitorsPicturesItOffers) {
    const platform::Monitor left{"DUMMY0", {{0, 0}, {1024, 768}}, true};
    const platform::Monitor right{"DUMMY1", {{1024, 0}, {768, 1024}}, false};
    // The primary monitor, left, is listed second on purpose: Wallpaper must follow the primary
    // flag and not the position in the list.
    const std::vector<platform::MonitorWallpaper> perMonitor{{right, "/p/b.bmp"}, {left, "/p/a.bmp"}};

    MemoryDesktop none;
    EXPECT_EQ(none.SeveralMonitors(), platform::MonitorPictures::None);
    EXPECT_THROW(none.SetComposedWallpaper("/p/all.bmp", {left, right}), platform::DesktopUnavailable);
    EXPECT_THROW(none.SetMonitorWallpapers(perMonitor), platform::DesktopUnavailable);
    // Neither refused call may leave a trace in what is shown.
    EXPECT_EQ(none.ShownWallpaper().path, "");

    MemoryDesktop composed(platform::MonitorPictures::Composed);
    int notices = 0;
    composed.Subscribe([&] { ++notices; });
    EXPECT_THROW(composed.SetMonitorWallpapers(perMonitor), platform::DesktopUnavailable);
    composed.SetComposedWallpaper("/p/all.bmp", {left, right});
    // Counts one notice after two calls, so the refused one raised none.
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(composed.ComposedWallpaper(), "/p/all.bmp");
    EXPECT_EQ(composed.ComposedMonitors(), (platform::MonitorList{left, right}));
    EXPECT_EQ(composed.ReadDesktopString("Wallpaper", ""), "/p/all.bmp");
    composed.SetDeskWallpaper("/p/Kelvane.bmp");
    // An ordinary single picture replaces the composed one, which then reads as empty.
    EXPECT_EQ(composed.ComposedWallpaper(), "");

    MemoryDesktop separate(platform::MonitorPictures::PerMonitor);
    separate.SetMonitorWallpapers(perMonitor);
    EXPECT_EQ(separate.MonitorWallpapers(), perMonitor);
    EXPECT_EQ(separate.ReadDesktopString("Wallpaper", ""), "/p/a.bmp");
    // Makes the next hand-over throw. The earlier pictures stay in place, yet the failed attempt
    // is still logged, so ChangeCalls lists two entries.
    separate.FailNextHandOver("refused");
    EXPECT_THROW(separate.SetMonitorWallpapers({{left, "/p/c.bmp"}}), platform::DesktopUnavailable);
    EXPECT_EQ(separate.MonitorWallpapers(), perMonitor);
    EXPECT_THAT(separate.ChangeCalls(), ElementsAre("SetMonitorWallpapers DUMMY1=/p/b.bmp DUMMY0=/p/a.bmp",
                                                    "SetMonitorWallpapers DUMMY0=/p/c.bmp"));
}

TEST(MemoryDesktop, ReadsValuesAsTheDesktopHoldsThem) {
    MemoryDesktop desktop;
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", "(なし)"), "(なし)");
    // A value that was never stored reads as -1, the same answer as for text that is no number.
    EXPECT_EQ(desktop.ReadDesktopInteger("TileWallpaper"), -1);
    // Hexadecimal text is accepted, so "0x10" gives 16, and negative numbers pass through, so "-3"
    // gives -3. A result of -1 alone therefore can't tell a stored "-1" from a missing or
    // unreadable value.
    const std::pair<const char*, int> integers[] = {
        {"2", 2}, {"0x10", 16}, {"abc", -1}, {"", -1}, {"-3", -3}};
    for (const auto& [text, expected] : integers) {
        SCOPED_TRACE(text);
        desktop.WriteDesktopValue("WallpaperStyle", text);
        EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), expected);
    }
}

TEST(MemoryDesktop, PlaysAnotherProgram) {
    MemoryDesktop desktop;
    int notices = 0;
    desktop.Subscribe([&] { ++notices; });
    // Changing the store is silent; the notice comes only with NotifyFromOutside. A test can thus
    // set several values first and then announce them once.
    desktop.SetStoredValue("Wallpaper", "/elsewhere/picture.bmp");
    EXPECT_EQ(notices, 0);
    desktop.NotifyFromOutside();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), "/elsewhere/picture.bmp");
    desktop.RemoveStoredValue("Wallpaper");
    // Once the value is removed, the caller's fallback is returned, not the last picture.
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", "default"), "default");
    EXPECT_TRUE(desktop.ChangeCalls().empty()) << "another program's changes are no calls of ours";

    EXPECT_FALSE(desktop.ScreenSaverRunning());
    desktop.SetScreenSaverRunning(true);
    EXPECT_TRUE(desktop.ScreenSaverRunning());
    EXPECT_EQ(desktop.DesktopColour(), platform::kDefaultDesktopColour);
    desktop.SetDesktopColour({1, 2, 3});
    EXPECT_EQ(desktop.DesktopColour(), (imaging::Rgb{1, 2, 3}));
}

}  // namespace
