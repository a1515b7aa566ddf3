// The shared behaviour over every backend that a private session starts in a moment: the in-memory
// desktop, the X11 root, GNOME, Cinnamon and MATE through GSettings, XFCE through a real xfconfd,
// a headless sway (through its IPC, and with a swaybg of ours), LXQt's real pcmanfm-qt desktop and
// LXDE's real pcmanfm desktop.
// KDE Plasma's instance is in kde_desktop_test.cpp, with the shell it needs.

#include <QCoreApplication>
#include <QStringList>

#include "desktop_behaviour.h"
#include "platform/desktop/gsettings/gsettings_desktop.h"
#include "platform/desktop/lxde/lxde_desktop.h"
#include "platform/desktop/lxqt/pcmanfm_desktop.h"
#include "platform/desktop/memory/memory_desktop.h"
#include "platform/desktop/wlroots/wlroots_desktop.h"
#include "platform/desktop/x11/x11_root_desktop.h"
#include "platform/desktop/xfce/xfce_desktop.h"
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
        pictures.ours = session->Home() + "/ours.bmp";
        pictures.theirs = session->Home() + "/theirs.bmp";
        testsupport::WriteQuadrantBmp(pictures.ours);
        testsupport::WriteQuadrantBmp(pictures.theirs);
        static int argc = 1;
        static char name[] = "desktop_backend_behaviour_test";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override {
        app.reset();
        session.reset();
    }

    std::unique_ptr<testsupport::DesktopSession> session;
    std::unique_ptr<QCoreApplication> app;
    platformtest::BehaviourPictures pictures;
};

BehaviourSession* const kSession =
    static_cast<BehaviourSession*>(testing::AddGlobalTestEnvironment(new BehaviourSession));

void Shell(const std::string& command) { ASSERT_EQ(kSession->session->Run(command), 0) << command; }

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

BackendCase GSettingsCase(const std::string& name, const platform::BackgroundSchema& schema) {
    return {
        name, [&schema] { return std::make_unique<platform::GSettingsDesktop>(schema); },
        [&schema](platform::DesktopService&, const std::string& path) {
            const std::string value = schema.pictureIsUri ? "file://" + path : path;
            Shell("gsettings set " + std::string(schema.id) + " " + schema.pictureKey + " " + Quoted(value));
        }};
}

// Kelvane's own store rewritten by another process, as another of its writers would.
void RewriteOwnStore(platform::DesktopService&, const std::string& path) {
    Shell("printf '[Desktop]\\nWallpaper=%s\\n' " + Quoted(path) +
          " > \"$XDG_CONFIG_HOME/kelvane/desktop.ini\"");
}

// A headless sway in the session, started on first use; with `throughIpc` off the backend does not
// see its socket and runs a swaybg of its own.
std::unique_ptr<platform::DesktopService> OpenWlroots(bool throughIpc) {
    static const auto sway =
        std::make_unique<testsupport::SwaySession>(kSession->session->Home() + "/sway-run", 320, 240);
    EXPECT_TRUE(sway->Ok()) << "sway did not start";
    ::setenv("XDG_RUNTIME_DIR", (kSession->session->Home() + "/sway-run").c_str(), 1);
    ::setenv("WAYLAND_DISPLAY", sway->WaylandDisplay().c_str(), 1);
    throughIpc ? ::setenv("SWAYSOCK", sway->Socket().c_str(), 1) : ::unsetenv("SWAYSOCK");
    return std::make_unique<platform::WlrootsDesktop>();
}

// pcmanfm-qt's desktop in the session, ready once it answers on the bus.
std::unique_ptr<platform::DesktopService> OpenLxqt() {
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    kSession->session->Start({"pcmanfm-qt", "--desktop"});
    EXPECT_TRUE(kSession->session->WaitFor(
        "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
        "org.freedesktop.DBus.ListNames | grep -qi pcmanfm && xwininfo -root -children | grep -q "
        "'\"pcmanfm-qt\"'",
        15000));
    return std::make_unique<platform::PcmanfmDesktop>();
}

// pcmanfm's desktop in the session, ready once its desktop window is up and its file saved.
std::unique_ptr<platform::DesktopService> OpenLxde() {
    ::setenv("GDK_BACKEND", "x11", 1);  // not the headless sway of the rows before
    kSession->session->Start({"pcmanfm", "--desktop"});
    EXPECT_TRUE(kSession->session->WaitFor(
        "test -f \"$XDG_CONFIG_HOME/pcmanfm/default/desktop-items-0.conf\" && xwininfo -root -children | "
        "grep -q '(\"pcmanfm\" \"Pcmanfm\")'",
        15000));
    return std::make_unique<platform::LxdeDesktop>();
}

std::vector<BackendCase> Cases() {
    std::vector<BackendCase> cases{
        {"Memory", [] { return std::make_unique<platform::MemoryDesktop>(); },
         [](platform::DesktopService& desktop, const std::string& path) {
             auto& memory = dynamic_cast<platform::MemoryDesktop&>(desktop);
             memory.SetStoredValue("Wallpaper", path);
             memory.NotifyFromOutside();
         }},
        {"X11Root", [] { return std::make_unique<platform::X11RootDesktop>(); },
         [](platform::DesktopService&, const std::string& path) {
             // Another instance of the store's writers: the file rewritten by another process.
             Shell("printf '[Desktop]\\nWallpaper=%s\\n' " + Quoted(path) +
                   " > \"$XDG_CONFIG_HOME/kelvane/desktop.ini\"");
         }},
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
        {"WlrootsSway", [] { return OpenWlroots(true); }, RewriteOwnStore},
        {"WlrootsSwaybg", [] { return OpenWlroots(false); }, RewriteOwnStore},
        {"Lxqt", OpenLxqt,
         [](platform::DesktopService&, const std::string& path) {
             Shell("pcmanfm-qt --set-wallpaper " + Quoted(path) + " --wallpaper-mode stretch");
         }},
        {"Lxde", OpenLxde,
         [](platform::DesktopService&, const std::string& path) {
             Shell("pcmanfm --set-wallpaper=" + Quoted(path) + " --wallpaper-mode=stretch");
         }},
    };
    return cases;
}

}  // namespace

namespace platformtest {

BehaviourPictures PicturesForBehaviour() { return kSession->pictures; }

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopBehaviourTest, testing::ValuesIn(Cases()), CaseName);

}  // namespace platformtest
