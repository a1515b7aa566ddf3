// The shared behaviour over every backend that a private session starts in a moment: the in-memory
// desktop, the X11 root, GNOME, Cinnamon and MATE through GSettings, XFCE through a real xfconfd,
// a headless sway (through its IPC, and with a swaybg of ours), LXQt's real pcmanfm-qt desktop and
// LXDE's real pcmanfm desktop. Where something shows the wallpaper (the X root, the desktop
// programs' windows, sway's output) the tests look at the screen too.
// KDE Plasma's instance is in kde_desktop_test.cpp, with the shell it needs.

#include <QImage>
#include <QStringList>
#include <filesystem>

#include "desktop_behaviour.h"
#include "platform/desktop/gsettings/gsettings_desktop.h"
#include "platform/desktop/lxde/lxde_desktop.h"
#include "platform/desktop/lxqt/pcmanfm_desktop.h"
#include "platform/desktop/memory/memory_desktop.h"
#include "platform/desktop/wlroots/wlroots_desktop.h"
#include "platform/desktop/x11/x11_root_desktop.h"
#include "platform/desktop/xfce/xfce_desktop.h"
#include "support/core_application.h"
#include "support/desktop_components.h"
#include "support/desktop_session.h"
#include "support/screen_shot.h"

namespace {

using platformtest::BackendCase;

// One session for the whole program: GSettings chooses its folders once per process.
class BehaviourSession : public testing::Environment {
public:
    void SetUp() override {
        session = std::make_unique<testsupport::DesktopSession>();
        testsupport::DesktopSession::Require(session->Ok(), "no display or bus");
        pictures = {session->Home() + "/ours.bmp", session->Home() + "/theirs.bmp", session->Home()};
        testsupport::WriteQuadrantBmp(pictures.ours);
        testsupport::WriteQuadrantBmp(pictures.theirs);
        // The file managers' desktops show this folder's files as icons; it stays empty.
        std::filesystem::create_directories(session->Home() + "/Desktop");
        testsupport::CoreApplication();
    }
    void TearDown() override { session.reset(); }

    std::unique_ptr<testsupport::DesktopSession> session;
    platformtest::BehaviourPictures pictures;
};

BehaviourSession* const kSession =
    static_cast<BehaviourSession*>(testing::AddGlobalTestEnvironment(new BehaviourSession));

void Shell(const std::string& command) { ASSERT_EQ(kSession->session->Run(command), 0) << command; }

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// What the session's X display shows: the root window and the desktop windows above it.
std::string XScreenShows(int displayMode) {
    return testsupport::WaitForQuadrants(kSession->session->X().Display(), displayMode);
}

BackendCase GSettingsCase(const std::string& name, const platform::BackgroundSchema& schema) {
    return {.name = name,
            .open = [&schema] { return std::make_unique<platform::GSettingsDesktop>(schema); },
            .changeFromOutside =
                [&schema](platform::DesktopService&, const std::string& path) {
                    const std::string value = schema.pictureIsUri ? "file://" + path : path;
                    Shell("gsettings set " + std::string(schema.id) + " " + schema.pictureKey + " " +
                          Quoted(value));
                },
            .namesReadBackAbsolute = true};
}

// Kelvane's own store rewritten by another process, as another of its writers would.
void RewriteOwnStore(platform::DesktopService&, const std::string& path) {
    Shell("printf '[Desktop]\\nWallpaper=%s\\n' " + Quoted(path) +
          " > \"$XDG_CONFIG_HOME/kelvane/desktop.ini\"");
}

// A headless sway in the session, started on first use; with `throughIpc` off the backend does not
// see its socket and runs a swaybg of its own.
const testsupport::SwaySession& Sway() {
    static const auto sway =
        std::make_unique<testsupport::SwaySession>(kSession->session->Home() + "/sway-run", 320, 240);
    return *sway;
}

std::unique_ptr<platform::DesktopService> OpenWlroots(bool throughIpc) {
    const testsupport::SwaySession& sway = Sway();
    EXPECT_TRUE(sway.Ok()) << "sway did not start";
    ::setenv("XDG_RUNTIME_DIR", (kSession->session->Home() + "/sway-run").c_str(), 1);
    ::setenv("WAYLAND_DISPLAY", sway.WaylandDisplay().c_str(), 1);
    throughIpc ? ::setenv("SWAYSOCK", sway.Socket().c_str(), 1) : ::unsetenv("SWAYSOCK");
    return std::make_unique<platform::WlrootsDesktop>();
}

// What sway's output shows, from grim's screenshot.
std::string SwayShows(int displayMode) {
    const std::string shot = kSession->session->Home() + "/sway-shot.png";
    std::string difference = "no screenshot";
    testsupport::WaitUntil([&] {
        if (!Sway().Screenshot(shot)) return false;
        const QImage image = QImage(QString::fromStdString(shot)).convertToFormat(QImage::Format_RGB32);
        imaging::Bitmap screen(image.width(), image.height());
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                screen.SetPixel(
                    x, y,
                    {static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
                     static_cast<std::uint8_t>(qBlue(pixel))});
            }
        }
        difference = testsupport::QuadrantsShown(screen, displayMode);
        return difference.empty();
    });
    return difference;
}

// The desktop program of the file-manager rows, started by the row's test and ended with it.
pid_t desktopProgram = 0;

void StopDesktopProgram() {
    kSession->session->Stop(desktopProgram);
    desktopProgram = 0;
}

bool DesktopProgramRuns() { return testsupport::DesktopSession::Runs(desktopProgram); }

// pcmanfm-qt's desktop in the session, ready once it answers on the bus.
std::unique_ptr<platform::DesktopService> OpenLxqt() {
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    desktopProgram = kSession->session->Start({"pcmanfm-qt", "--desktop"});
    EXPECT_TRUE(kSession->session->WaitFor(
        "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
        "org.freedesktop.DBus.ListNames | grep -qi pcmanfm && xwininfo -root -children | grep -q "
        "'\"pcmanfm-qt\"'"));
    return std::make_unique<platform::PcmanfmDesktop>();
}

// pcmanfm's desktop in the session, ready once its desktop window is up and its file saved.
std::unique_ptr<platform::DesktopService> OpenLxde() {
    ::setenv("GDK_BACKEND", "x11", 1);  // not the headless sway of the rows before
    desktopProgram = kSession->session->Start({"pcmanfm", "--desktop"});
    EXPECT_TRUE(kSession->session->WaitFor(
        "test -f \"$XDG_CONFIG_HOME/pcmanfm/default/desktop-items-0.conf\" && xwininfo -root -children | "
        "grep -q '(\"pcmanfm\" \"Pcmanfm\")'"));
    return std::make_unique<platform::LxdeDesktop>();
}

// Its desktop window still covers the whole screen (pcmanfm --desktop-off would remove it).
bool LxdeDesktopShows() {
    const testsupport::XSession::Options screen;
    return DesktopProgramRuns() &&
           kSession->session->Run("xwininfo -root -children | grep -q '(\"pcmanfm\" \"Pcmanfm\")  " +
                                  std::to_string(screen.width) + "x" + std::to_string(screen.height) + "'") ==
               0;
}

std::vector<BackendCase> Cases() {
    std::vector<BackendCase> cases{
        {"Memory", [] { return std::make_unique<platform::MemoryDesktop>(); },
         [](platform::DesktopService& desktop, const std::string& path) {
             auto& memory = dynamic_cast<platform::MemoryDesktop&>(desktop);
             memory.SetStoredValue("Wallpaper", path);
             memory.NotifyFromOutside();
         }},
        {.name = "X11Root",
         .open = [] { return std::make_unique<platform::X11RootDesktop>(); },
         .changeFromOutside = RewriteOwnStore,
         .screenShows = XScreenShows},
        GSettingsCase("Gnome", platform::kGnomeBackground),
        GSettingsCase("Cinnamon", platform::kCinnamonBackground),
        GSettingsCase("Mate", platform::kMateBackground),
        {"Xfce", [] { return std::make_unique<platform::XfceDesktop>(QStringList{"screen"}); },
         [](platform::DesktopService&, const std::string& path) {
             Shell(
                 "xfconf-query -c xfce4-desktop -p /backdrop/screen0/monitorscreen/workspace0/last-image "
                 "-s " +
                 Quoted(path));
         }},
        {.name = "WlrootsSway",
         .open = [] { return OpenWlroots(true); },
         .changeFromOutside = RewriteOwnStore,
         .screenShows = SwayShows},
        {.name = "WlrootsSwaybg",
         .open = [] { return OpenWlroots(false); },
         .changeFromOutside = RewriteOwnStore,
         .screenShows = SwayShows},
        {.name = "Lxqt",
         .open = OpenLxqt,
         .changeFromOutside =
             [](platform::DesktopService&, const std::string& path) {
                 Shell("pcmanfm-qt --set-wallpaper " + Quoted(path) + " --wallpaper-mode stretch");
             },
         .screenShows = XScreenShows,
         .desktopRuns = DesktopProgramRuns,
         .close = StopDesktopProgram,
         .namesReadBackAbsolute = true},
        {.name = "Lxde",
         .open = OpenLxde,
         .changeFromOutside =
             [](platform::DesktopService&, const std::string& path) {
                 Shell("pcmanfm --set-wallpaper=" + Quoted(path) + " --wallpaper-mode=stretch");
             },
         .screenShows = XScreenShows,
         .desktopRuns = LxdeDesktopShows,
         .close = StopDesktopProgram,
         .namesReadBackAbsolute = true},
    };
    return cases;
}

}  // namespace

namespace platformtest {

BehaviourPictures PicturesForBehaviour() { return kSession->pictures; }

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopBehaviourTest, testing::ValuesIn(Cases()), CaseName);

}  // namespace platformtest
