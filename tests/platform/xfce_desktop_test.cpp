#include "platform/desktop/xfce/xfce_desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/desktop/x11/x11_root_desktop.h"
#include "support/core_application.h"
#include "support/desktop_session.h"
#include "support/process_events.h"
#include "support/scoped_env.h"
#include "support/screen_shot.h"

namespace {

using testsupport::DesktopSession;

// One XFCE session for the whole program: a private display and bus, xfconfd started by the bus
// on demand, and xfdesktop drawing the desktop window.
class XfceSession : public testing::Environment {
public:
    void SetUp() override {
        session = std::make_unique<DesktopSession>();
        DesktopSession::Require(session->Ok(), "no display or bus");
        // Without a window manager xfdesktop needs the workspace properties to map its window.
        session->Run("xprop -root -f _NET_NUMBER_OF_DESKTOPS 32c -set _NET_NUMBER_OF_DESKTOPS 1");
        session->Run("xprop -root -f _NET_CURRENT_DESKTOP 32c -set _NET_CURRENT_DESKTOP 0");
        // No icons over the picture; read by xfdesktop when it starts.
        DesktopSession::Require(
            session->Run("xfconf-query -c xfce4-desktop -p /desktop-icons/style --create -t int -s 0") == 0,
            "xfconf does not answer");
        session->Start({"xfdesktop", "--disable-wm-check"});
        DesktopSession::Require(session->WaitForWindow("xfdesktop"), "xfdesktop showed no desktop window");
        testsupport::CoreApplication();
    }
    void TearDown() override { session.reset(); }

    std::unique_ptr<DesktopSession> session;
};

XfceSession* const kSession = static_cast<XfceSession*>(testing::AddGlobalTestEnvironment(new XfceSession));

std::string Query(const std::string& property) {
    std::string value =
        kSession->session->Capture("LC_ALL=C xfconf-query -c xfce4-desktop -p " + property + " 2>&1");
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

using testsupport::ProcessEventsUntil;

// Waits until the screen shows the picture in that mode; the last mismatch when it never does.
std::string WaitForScreen(int displayMode) {
    return testsupport::WaitForQuadrants(kSession->session->X().Display(), displayMode);
}

const std::string kMonitor = "/backdrop/screen0/monitorscreen/workspace0";

TEST(XfceDesktop, CreatesTheBackdropOfTheConnectedMonitorAndShowsEachStyle) {
    // xfdesktop writes a backdrop of its own when it starts; without any, ours are created.
    ASSERT_EQ(kSession->session->Run("xfconf-query -c xfce4-desktop -p /backdrop -r -R"), 0);
    ASSERT_NE(Query(kMonitor + "/last-image").find("does not exist"), std::string::npos);
    const std::string picture = kSession->session->Home() + "/four quadrants.bmp";
    testsupport::WriteQuadrantBmp(picture);
    platform::XfceDesktop desktop({"screen"});
    int notices = 0;
    desktop.Subscribe([&] { ++notices; });
    struct Case {
        const char* tile;
        const char* style;
        int displayMode;
        const char* imageStyle;
    };
    for (const Case& c : {Case{"0", "0", 0, "1"}, Case{"1", "0", 1, "2"}, Case{"0", "2", 2, "3"}}) {
        SCOPED_TRACE(c.imageStyle);
        desktop.WriteDesktopValue("TileWallpaper", c.tile);
        desktop.WriteDesktopValue("WallpaperStyle", c.style);
        const int before = notices;
        desktop.SetDeskWallpaper(picture);
        EXPECT_EQ(notices, before + 1) << "the notice comes inside the call";
        EXPECT_EQ(Query(kMonitor + "/last-image"), picture);
        EXPECT_EQ(Query(kMonitor + "/image-style"), c.imageStyle);
        EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), picture);
        EXPECT_EQ(WaitForScreen(c.displayMode), "");
        // The echoes of our own writes are no notices.
        ProcessEventsUntil([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_EQ(notices, before + 1);
    }
}

TEST(XfceDesktop, WritesEveryBackdropThatExistsAndRemovesThePicture) {
    const std::string other = "/backdrop/screen0/monitorHDMI-1/workspace1";
    ASSERT_EQ(kSession->session->Run("xfconf-query -c xfce4-desktop -p " + other +
                                     "/last-image --create -t string -s /old/one.png"),
              0);
    platform::XfceDesktop desktop({"screen"});
    desktop.WriteDesktopValue("TileWallpaper", "1");
    desktop.WriteDesktopValue("WallpaperStyle", "0");
    desktop.SetDeskWallpaper("/new/picture.bmp");
    EXPECT_EQ(Query(other + "/last-image"), "/new/picture.bmp");
    EXPECT_EQ(Query(other + "/image-style"), "2");
    EXPECT_EQ(Query(kMonitor + "/last-image"), "/new/picture.bmp");

    std::vector<std::string> seen;
    desktop.Subscribe([&] { seen.push_back(desktop.ReadDesktopString("Wallpaper", "")); });
    desktop.WriteDesktopValue("TileWallpaper", "0");
    desktop.WriteDesktopValue("WallpaperStyle", "0");
    desktop.WriteDesktopValue("Wallpaper", platform::kNoWallpaper);
    desktop.BroadcastChange();
    desktop.SetDeskWallpaper("");
    EXPECT_EQ(seen, (std::vector<std::string>{"(なし)", "(なし)"}));
    EXPECT_EQ(Query(kMonitor + "/image-style"), "0");
    EXPECT_EQ(Query(other + "/image-style"), "0");
    EXPECT_EQ(desktop.ReadDesktopInteger("TileWallpaper"), 0);
    EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), 0);
}

TEST(XfceDesktop, AnotherProcessesChangesArriveAsNotices) {
    platform::XfceDesktop desktop({"screen"});
    desktop.WriteDesktopValue("TileWallpaper", "0");
    desktop.WriteDesktopValue("WallpaperStyle", "2");
    desktop.SetDeskWallpaper("/ours/Kelvane.bmp");
    int notices = 0;
    desktop.Subscribe([&] { ++notices; });

    ASSERT_EQ(kSession->session->Run("xfconf-query -c xfce4-desktop -p " + kMonitor +
                                     "/last-image -s '/elsewhere/their picture.jpg'"),
              0);
    EXPECT_TRUE(ProcessEventsUntil([&] { return notices > 0; })) << "no notice arrived";
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), "/elsewhere/their picture.jpg");
    EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), 2) << "the style is still ours";

    const int before = notices;
    ASSERT_EQ(kSession->session->Run("xfconf-query -c xfce4-desktop -p " + kMonitor + "/image-style -s 4"),
              0);
    EXPECT_TRUE(ProcessEventsUntil([&] { return notices > before; }));
    // Another program chose scaled: the pair reads back as it, and selects no display mode.
    EXPECT_EQ(desktop.ReadDesktopInteger("TileWallpaper"), 0);
    EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), 6);
}

// On a bare X display (no desktop named, no compositor) xfdesktop's window covers the root: the
// factory chooses this backend over drawing on the root where nothing would show.
TEST(XfceDesktop, ItsDesktopWindowOnABareXDisplayChoosesThisBackendOverTheRoot) {
    testsupport::ScopedEnv forced("KELVANE_DESKTOP", nullptr);
    testsupport::ScopedEnv named("XDG_CURRENT_DESKTOP", nullptr);
    testsupport::ScopedEnv sway("SWAYSOCK", nullptr);
    {
        // What the root backend alone sees.
        const platform::X11RootDesktop root;
        EXPECT_EQ(root.CoveringDesktopProgram(), std::optional<std::string>("xfdesktop"));
    }
    const std::unique_ptr<platform::DesktopService> chosen = platform::CreateDesktopService();
    EXPECT_NE(dynamic_cast<platform::XfceDesktop*>(chosen.get()), nullptr);
}

}  // namespace
