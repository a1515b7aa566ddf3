// KDE Plasma against a real plasmashell on a private Xvfb and bus (software rendering, no window
// manager): the desktop's pixels and the shell's containment file after each style, a file name
// that would break a script built by pasting, another process's change through the shell's own
// script, and the shared behaviour table.

#include "platform/desktop/kde/kde_desktop.h"

#include <gtest/gtest.h>

#include <fstream>

#include "desktop_behaviour.h"
#include "fileio/read_file.h"
#include "platform/desktop/kde/plasma_config.h"
#include "support/core_application.h"
#include "support/desktop_session.h"
#include "support/process_events.h"
#include "support/screen_shot.h"

namespace {

using testsupport::DesktopSession;

// One session serves the whole test program: gtest runs SetUp before the first test and TearDown
// after the last. The shell therefore carries its wallpaper from one test into the next, which is
// why each test sets both style values itself before it applies a picture.
class PlasmaSession : public testing::Environment {
public:
    void SetUp() override {
        session = std::make_unique<DesktopSession>();
        DesktopSession::Require(session->Ok(), "no display or bus");
        ::setenv("QT_QUICK_BACKEND", "software", 1);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ::setenv("QT_XCB_GL_INTEGRATION", "none", 1);
        ::setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
        ::setenv("KDE_FULL_SESSION", "true", 1);
        ::setenv("KDE_SESSION_VERSION", "5", 1);
        // No cross-fade: the screen shows the new picture at once.
        std::ofstream(session->ConfigHome() + "/kdeglobals") << "[KDE]\nAnimationDurationFactor=0\n";
        ::unsetenv("QT_QPA_PLATFORM");  // the shell draws on the display; the test itself stays headless
        // The shell inherits the environment as it stands at this call, so every variable meant
        // for it has to be set above. The configuration file is likewise written first, to be
        // there when the shell starts.
        session->Start({"plasmashell", "--no-respawn"});
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Two separate conditions: the shell must answer a script over the bus, and it must have a
        // window on the display. The tests need both, one for the scripts they send and one for
        // the pixels they compare.
        DesktopSession::Require(session->WaitFor(Evaluate("print(desktops().length)"), 90000),
                                "plasmashell did not come on the bus");
        DesktopSession::Require(session->WaitForWindow("plasmashell", 60000), "plasmashell showed no window");
        testsupport::CoreApplication();
    }
    void TearDown() override { session.reset(); }

    // A command line that hands a script to the shell, as another program would.
    static std::string Evaluate(const std::string& script) {
        // The script ends up between double quotes on the command line, so it can't hold a double
        // quote of its own. The scripts in this file use single quotes for their strings.
        return "gdbus call --session --dest org.kde.plasmashell --object-path /PlasmaShell --method "
               "org.kde.PlasmaShell.evaluateScript \"" +
               script + "\"";
    }

    std::string Appletsrc() const {
        return session->ConfigHome() + "/plasma-org.kde.plasma.desktop-appletsrc";
    }

    // Null until SetUp has run and again after TearDown, so whatever goes through kPlasma->session
    // may run only while tests are running, not during static initialisation.
    std::unique_ptr<DesktopSession> session;
};

// Registered during static initialisation, before the tests run. gtest owns and deletes the
// object; this pointer only borrows it.
PlasmaSession* const kPlasma =
    static_cast<PlasmaSession*>(testing::AddGlobalTestEnvironment(new PlasmaSession));

// Reads the file afresh at each call, so WaitForFile can poll it and a failing check can print
// what it held.
std::string AppletsrcText() {
    std::string text;
    fileio::ReadWholeFile(kPlasma->Appletsrc(), text);
    return text;
}

std::optional<platform::PlasmaWallpaper> InFile() { return platform::ShownPlasmaWallpaper(AppletsrcText()); }

// Waits (processing events) until the shell has saved a wallpaper that passes the check.
bool WaitForFile(const std::function<bool(const platform::PlasmaWallpaper&)>& check) {
    // An empty optional counts as "not yet", just like a wallpaper that fails the check, so
    // polling goes on in both cases.
    return testsupport::ProcessEventsUntil([&] {
        const std::optional<platform::PlasmaWallpaper> shown = InFile();
        return shown && check(*shown);
    });
}

std::string WaitForScreen(int displayMode) {
    return testsupport::WaitForQuadrants(kPlasma->session->X().Display(), displayMode);
}

// Each row is the value pair written, the layout expected on screen and the FillMode expected in
// the shell's file. For example, TileWallpaper 1 with WallpaperStyle 0 has to show layout 1 and
// save FillMode 3.
TEST(KdeDesktop, EachStyleShowsOnTheDesktopAndInTheShellsFile) {
    // The blank in the name is deliberate: the shell's file must hold it as %20 in a file URL,
    // while the backend must read back the plain path.
    const std::string picture = kPlasma->session->Home() + "/four quadrants.bmp";
    testsupport::WriteQuadrantBmp(picture);
    platform::KdeDesktop desktop;
    struct Case {
        const char* tile;
        const char* style;
        int displayMode;
        int fillMode;
    };
    for (const Case& c : {Case{"0", "0", 0, 6}, Case{"1", "0", 1, 3}, Case{"0", "2", 2, 0}}) {
        SCOPED_TRACE(c.fillMode);
        // Both style values go in before SetDeskWallpaper, which is the call that hands picture
        // and style over together.
        desktop.WriteDesktopValue("TileWallpaper", c.tile);
        desktop.WriteDesktopValue("WallpaperStyle", c.style);
        desktop.SetDeskWallpaper(picture);
        // Checked here straight after the call and once more when the shell's file is known to
        // hold the picture, so the answer must not change in between.
        EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), picture);
        EXPECT_EQ(WaitForScreen(c.displayMode), "");
        EXPECT_TRUE(WaitForFile([&](const platform::PlasmaWallpaper& shown) {
            return shown.plugin == "org.kde.image" && shown.fillMode == c.fillMode &&
                   shown.image == "file://" + kPlasma->session->Home() + "/four%20quadrants.bmp";
        })) << AppletsrcText();
        EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), picture);
    }
}

TEST(KdeDesktop, AFileNameWithQuotesBackslashesAndLineBreaksIsOnlyAName) {
    // Unescaped, the name holds a single quote, two double quotes, one backslash and a real line
    // feed, each of which could end or alter a string literal in a script.
    const std::string picture = kPlasma->session->Home() + "/it's \"odd\" \\ and\nnew.bmp";
    testsupport::WriteQuadrantBmp(picture);
    platform::KdeDesktop desktop;
    desktop.WriteDesktopValue("TileWallpaper", "0");
    desktop.WriteDesktopValue("WallpaperStyle", "2");
    desktop.SetDeskWallpaper(picture);
    EXPECT_EQ(WaitForScreen(2), "");
    EXPECT_TRUE(WaitForFile([](const platform::PlasmaWallpaper& shown) { return shown.fillMode == 0; }));
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), picture);
}

TEST(KdeDesktop, AChangeThroughTheShellsScriptByAnotherProcessIsANotice) {
    const std::string picture = kPlasma->session->Home() + "/ours.bmp";
    testsupport::WriteQuadrantBmp(picture);
    platform::KdeDesktop desktop;
    desktop.WriteDesktopValue("TileWallpaper", "1");
    desktop.WriteDesktopValue("WallpaperStyle", "0");
    desktop.SetDeskWallpaper(picture);
    // Waits until our own apply is in the file before subscribing, so that its save is not
    // mistaken for the other program's change.
    ASSERT_TRUE(WaitForFile([](const platform::PlasmaWallpaper& shown) { return shown.fillMode == 3; }));
    int notices = 0;
    desktop.Subscribe([&] { ++notices; });
    // The group chosen first decides where the two writeConfig calls land. A command that fails
    // stops the test here rather than in a wait for a notice that can't come.
    ASSERT_EQ(kPlasma->session->Run(PlasmaSession::Evaluate(
                  "var d = desktops()[0]; d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];"
                  " d.writeConfig('Image', 'file:///elsewhere/their.png'); d.writeConfig('FillMode', 1);")),
              0);
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return notices > 0; })) << "no notice arrived";
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), "/elsewhere/their.png");
    // Another program chose keep-aspect scaling: read back as scaled, which selects no display mode.
    EXPECT_EQ(desktop.ReadDesktopInteger("TileWallpaper"), 0);
    EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), 6);
}

}  // namespace

namespace platformtest {

// Both files hold the same quadrants, so only their names tell ours from theirs.
BehaviourPictures PicturesForBehaviour() {
    const std::string home = kPlasma->session->Home();
    BehaviourPictures pictures{home + "/ours.bmp", home + "/theirs.bmp", home};
    testsupport::WriteQuadrantBmp(pictures.ours);
    testsupport::WriteQuadrantBmp(pictures.theirs);
    return pictures;
}

// gtest evaluates these values before SetUp has made the session, so everything that needs the
// running shell sits in functions called later, from within a test.
INSTANTIATE_TEST_SUITE_P(
    Desktops, DesktopBehaviourTest,
    testing::Values(BackendCase{
        .name = "Kde",
        .open = [] { return std::make_unique<platform::KdeDesktop>(); },
        .changeFromOutside =
            [](platform::DesktopService&, const std::string& path) {
                // Only Image is written, so this change leaves FillMode as it was. ASSERT_EQ
                // returns from the enclosing function on failure, which is why the lambda returns
                // nothing.
                ASSERT_EQ(kPlasma->session->Run(PlasmaSession::Evaluate(
                              "var d = desktops()[0]; d.currentConfigGroup = ['Wallpaper', 'org.kde.image', "
                              "'General']; d.writeConfig('Image', 'file://" +
                              path + "');")),
                          0);
            },
        .screenShows = WaitForScreen,
        .namesReadBackAbsolute = true}),
    CaseName);

}  // namespace platformtest
