// Several monitors on each desktop, with its real components: two monitors of different size and
// orientation (1024 x 768 landscape at 0,0, primary, and 768 x 1024 portrait at 1024,0; Xorg's
// dummy driver for the X desktops, a headless sway with a turned output for wlroots, a headless
// GNOME Shell with two virtual monitors). Each desktop starts once and gets one picture per
// monitor (A: red | lime over blue | yellow, B: magenta | cyan over white | orange) or the two
// composed into one picture of the whole arrangement; the test reads the quadrants of each monitor
// on the screen, the second monitor pixel for pixel, the desktop's own settings, what the backend
// reads back (also a new backend, as at the next start), and then takes a monitor away and brings
// it back (sway: adds an output) and hands the pictures over again. CTest runs each desktop in a
// process of its own: GSettings chooses its storage once per process (MATE's keyfile here, GNOME's
// dconf), so a run of the whole program at once serves only the first of them.

// GLib before Qt: Qt's keyword macros would break its headers.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "fileio/read_file.h"
#include "imaging/codecs/bmp_writer.h"
#include "imaging/codecs/picture_loader.h"
#include "imaging/geometry/screen_fit.h"
#include "platform/desktop/gsettings/gsettings_desktop.h"
#include "platform/desktop/kde/kde_desktop.h"
#include "platform/desktop/kde/plasma_config.h"
#include "platform/desktop/lxqt/pcmanfm_desktop.h"
#include "platform/desktop/wallpaper_styles.h"
#include "platform/desktop/wlroots/sway_ipc.h"
#include "platform/desktop/wlroots/sway_reply.h"
#include "platform/desktop/wlroots/wlroots_desktop.h"
#include "platform/desktop/x11/x11_root_desktop.h"
#include "platform/desktop/xfce/xfce_desktop.h"
#include "support/core_application.h"
#include "support/desktop_components.h"
#include "support/desktop_session.h"
#include "support/dummy_xorg.h"
#include "support/gnome_shell_session.h"
#include "support/poll.h"
#include "support/process_events.h"
#include "support/screen_shot.h"

namespace {

using platform::Monitor;
using platform::MonitorList;
using platform::MonitorPictures;
using testsupport::DesktopSession;
using testsupport::QuadrantColours;

constexpr QuadrantColours kColoursA{{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}}};
constexpr QuadrantColours kColoursB{{{255, 0, 255}, {0, 255, 255}, {255, 255, 255}, {255, 128, 0}}};
constexpr imaging::Rgb kBetween{128, 128, 128};  // the composed picture where no monitor is

// The session of the program: its folders, the two monitors' X server and a bus.
class TwoMonitorSession : public testing::Environment {
public:
    void SetUp() override {
        session = std::make_unique<DesktopSession>(testsupport::XSession::Options{.twoMonitors = true});
        // Without Xorg here the X desktops are skipped, with the reason; the others still run.
        DesktopSession::Require(session->Ok() || !session->X().Reason().empty(), "no display or bus");
        folder = session->Home() + "/pictures";
        std::filesystem::create_directories(folder);
        testsupport::CoreApplication();  // after the session's environment, which it reads
    }
    void TearDown() override { session.reset(); }

    std::unique_ptr<DesktopSession> session;
    std::string folder;  // the pictures handed over
};

TwoMonitorSession* const kSession =
    static_cast<TwoMonitorSession*>(testing::AddGlobalTestEnvironment(new TwoMonitorSession));

void Shell(const std::string& command) { ASSERT_EQ(kSession->session->Run(command), 0) << command; }

// The backends' notices come through the event loop.
void HandleEventsFor(std::chrono::milliseconds time) { testsupport::ProcessEventsFor(time); }

std::string Output(const std::string& command) { return kSession->session->Capture(command); }

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// The picture each monitor gets: A for the first one, B for the others (each of its monitor's size),
// and the arrangement composed of them.
std::string MonitorPicture(const Monitor& monitor) {
    const bool first = monitor.primary;
    const imaging::Size size = monitor.geometry.size;
    const std::string path = kSession->folder + "/" + (first ? "A" : "B") + "-" + std::to_string(size.width) +
                             "x" + std::to_string(size.height) + ".bmp";
    if (!std::filesystem::exists(path))
        imaging::WriteBmpFile(testsupport::QuadrantPicture(size, first ? kColoursA : kColoursB), path);
    return path;
}

std::string ComposedPath(const MonitorList& monitors) {
    std::string path = kSession->folder + "/composed";
    for (const Monitor& monitor : monitors) path += "-" + monitor.name;
    return path + ".bmp";
}

std::string ComposedPicture(const MonitorList& monitors) {
    const imaging::Rect box = platform::BoundingBox(monitors);
    const std::string path = ComposedPath(monitors);
    imaging::Bitmap composed(box.size.width, box.size.height);
    composed.Fill(kBetween);
    for (const Monitor& monitor : monitors) {
        imaging::DrawBitmap(
            composed,
            testsupport::QuadrantPicture(monitor.geometry.size, monitor.primary ? kColoursA : kColoursB),
            monitor.geometry.origin.x - box.origin.x, monitor.geometry.origin.y - box.origin.y);
    }
    imaging::WriteBmpFile(composed, path);
    return path;
}

// What the program does for the arrangement: one composed picture, or a picture per monitor.
// Returns what Wallpaper should read back: the composed picture or the primary monitor's.
std::string HandOver(platform::DesktopService& desktop, const MonitorList& monitors) {
    if (desktop.SeveralMonitors() == MonitorPictures::Composed) {
        const std::string composed = ComposedPicture(monitors);
        desktop.SetComposedWallpaper(composed, monitors);
        return composed;
    }
    std::vector<platform::MonitorWallpaper> wallpapers;
    for (const Monitor& monitor : monitors) wallpapers.push_back({monitor, MonitorPicture(monitor)});
    desktop.SetMonitorWallpapers(wallpapers);
    return MonitorPicture(monitors.front());
}

struct DesktopCase {
    std::string name;
    bool onXorg;  // on the session's X server (Xorg's two monitors)
    MonitorPictures kind;
    // Starts the desktop's programs in the session (once) and gives the monitors as they are named
    // to this program; an empty list when the desktop could not start (the test then fails).
    std::function<MonitorList()> start;
    // A backend on the running desktop, as the program opens it at its start.
    std::function<std::unique_ptr<platform::DesktopService>()> open;
    // What the screen shows now.
    std::function<imaging::Bitmap()> screen;
    // What the desktop's own settings say differs from what it was handed ("" when nothing); it may
    // save them a little later, so the test asks again until the deadline.
    std::function<std::string(const MonitorList& monitors)> settingsDiffer;
    // Takes the second monitor away (or adds one) and gives the monitors then; `again` brings the
    // arrangement back and gives it.
    std::function<MonitorList()> change;
    std::function<MonitorList()> again;
    // Ends what start started.
    std::function<void()> stop;
};

void PrintTo(const DesktopCase& c, std::ostream* out) { *out << c.name; }

std::string CaseName(const testing::TestParamInfo<DesktopCase>& info) { return info.param.name; }

// Polls the screen (handling the backend's notices meanwhile) until each monitor shows its
// picture's quadrants; "" then, else what the last look saw.
std::string WaitForMonitors(const std::function<imaging::Bitmap()>& shot, const MonitorList& monitors) {
    std::string mismatch;
    for (const testsupport::Deadline deadline; !deadline.Passed();) {
        const imaging::Bitmap screen = shot();
        mismatch.clear();
        for (const Monitor& monitor : monitors) {
            const std::string seen = testsupport::QuadrantsShownIn(screen, monitor.geometry,
                                                                   monitor.primary ? kColoursA : kColoursB);
            if (!seen.empty()) mismatch += monitor.name + ":" + seen + " ";
        }
        if (screen.Empty()) mismatch = "no screen";
        if (mismatch.empty()) return mismatch;
        HandleEventsFor(std::chrono::milliseconds(150));
    }
    return mismatch;
}

// Pixels of `area` that differ from `picture`.
long DifferingPixels(const imaging::Bitmap& screen, imaging::Rect area, const imaging::Bitmap& picture) {
    long differing = 0;
    for (int y = 0; y < area.size.height; ++y) {
        for (int x = 0; x < area.size.width; ++x) {
            if (area.origin.x + x >= screen.Width() || area.origin.y + y >= screen.Height() ||
                !(screen.Pixel(area.origin.x + x, area.origin.y + y) == picture.Pixel(x, y)))
                ++differing;
        }
    }
    return differing;
}

std::string WaitForSettings(const DesktopCase& c, const MonitorList& monitors) {
    std::string differ;
    for (const testsupport::Deadline deadline; !deadline.Passed();) {
        differ = c.settingsDiffer(monitors);
        if (differ.empty()) return differ;
        HandleEventsFor(std::chrono::milliseconds(200));
    }
    return differ;
}

class SeveralMonitorsTest : public testing::TestWithParam<DesktopCase> {};

TEST_P(SeveralMonitorsTest, EachMonitorShowsItsPictureAlsoAfterTheArrangementChanges) {
    const DesktopCase& c = GetParam();
    if (c.onXorg && !kSession->session->Ok()) GTEST_SKIP() << kSession->session->X().Reason();
    const MonitorList monitors = c.start();
    ASSERT_EQ(monitors.size(), 2u) << "the desktop did not start; the windows:\n"
                                   << Output("xwininfo -root -children | tail -n +7") << "its log ends:\n"
                                   << Output("tail -n 15 '" + kSession->session->LogFile() + "'");
    std::unique_ptr<platform::DesktopService> desktop = c.open();
    ASSERT_EQ(desktop->SeveralMonitors(), c.kind);

    // As the program applies: the display mode's pair first (centre, which no desktop's own way of
    // showing these pictures reads back as), then the pictures.
    const platform::StylePair centre = platform::PairForDisplayMode(imaging::DisplayMode::Centre);
    desktop->WriteDesktopValue("TileWallpaper", std::to_string(centre.tileWallpaper));
    desktop->WriteDesktopValue("WallpaperStyle", std::to_string(centre.wallpaperStyle));
    int notices = 0;
    desktop->Subscribe([&] { ++notices; });
    const std::string shown = HandOver(*desktop, monitors);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(WaitForMonitors(c.screen, monitors), "");
    const Monitor& second = monitors[1];
    EXPECT_EQ(DifferingPixels(c.screen(), second.geometry,
                              testsupport::QuadrantPicture(second.geometry.size, kColoursB)),
              0);
    EXPECT_EQ(WaitForSettings(c, monitors), "");
    // The desktop's echoes of our own change are no other program's change: the pair written holds.
    EXPECT_EQ(desktop->ReadDesktopString("Wallpaper", ""), shown);
    EXPECT_EQ(desktop->ReadDesktopInteger("TileWallpaper"), centre.tileWallpaper);
    EXPECT_EQ(desktop->ReadDesktopInteger("WallpaperStyle"), centre.wallpaperStyle);
    {
        // At the next start the pair read back selects the written mode or none, never another one.
        std::unique_ptr<platform::DesktopService> next = c.open();
        EXPECT_EQ(next->ReadDesktopString("Wallpaper", ""), shown);
        const imaging::DisplayMode mode = platform::DisplayModeForPair(
            {next->ReadDesktopInteger("TileWallpaper"), next->ReadDesktopInteger("WallpaperStyle")});
        EXPECT_TRUE(mode == imaging::DisplayMode::None || mode == imaging::DisplayMode::Centre)
            << static_cast<int>(mode);
    }

    // The arrangement changes: the program hands the pictures over for the new one; the desktop
    // may need a moment to know a monitor that has just come, so a refusal is asked again.
    for (const auto& change : {c.change, c.again}) {
        const MonitorList now = change();
        ASSERT_FALSE(now.empty());
        std::string refused = "not handed over";
        for (const testsupport::Deadline deadline; !deadline.Passed() && !refused.empty();) {
            try {
                HandOver(*desktop, now);
                refused.clear();
            } catch (const std::exception& error) {
                refused = error.what();
                HandleEventsFor(std::chrono::milliseconds(300));
            }
        }
        EXPECT_EQ(refused, "");
        EXPECT_EQ(WaitForMonitors(c.screen, now), "") << now.size() << " monitors";
    }
    c.stop();
}

// ---- the X desktops on Xorg's two monitors

MonitorList XMonitors(bool both = true) {
    MonitorList monitors{{testsupport::kFirstOutput, testsupport::kFirstMonitor, true}};
    if (both) monitors.push_back({testsupport::kSecondOutput, testsupport::kSecondMonitor, false});
    return monitors;
}

imaging::Bitmap XScreen() { return testsupport::ScreenShot(kSession->session->X().Display()); }

MonitorList Unplug() {
    if (!kSession->session->X().TwoMonitors()->Unplug()) return {};
    return XMonitors(false);
}

MonitorList Replug() {
    if (!kSession->session->X().TwoMonitors()->LayOut()) return {};
    return XMonitors();
}

// GSettings reaches dconf over the session bus, and GLib ends a process whose bus goes away: the
// desktop's bus ends before this process does.
void KeepRunningWhenTheBusGoes() {
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        g_dbus_connection_set_exit_on_close(bus, FALSE);
        g_object_unref(bus);
    }
}

// The program started in the session and stopped at the case's end.
pid_t started = 0;
void StopStarted() {
    testsupport::StopProcess(started);
    started = 0;
}

std::string Expect(const std::string& what, const std::string& seen, const std::string& wanted) {
    return seen == wanted ? "" : what + " is '" + seen + "', not '" + wanted + "'; ";
}

std::string XfceProperty(const std::string& monitor, const std::string& key) {
    return Trimmed(Output("xfconf-query -c xfce4-desktop -p /backdrop/screen0/monitor" + monitor +
                          "/workspace0/" + key + " 2>&1"));
}

// Each desktop containment of a screen: "x,y WxH Image FillMode", one per line, as the shell says.
std::string PlasmaScreens() {
    return Output(
        "gdbus call --session --dest org.kde.plasmashell --object-path /PlasmaShell --method "
        "org.kde.PlasmaShell.evaluateScript 'var a = desktops(), o = []; for (var i = 0; i < a.length; i++) {"
        " var d = a[i]; if (d.screen < 0) continue; var g = screenGeometry(d.screen);"
        " d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];"
        " o.push(g.x + \",\" + g.y + \" \" + g.width + \"x\" + g.height + \" \" + d.readConfig(\"Image\") + "
        "\" \""
        " + d.readConfig(\"FillMode\")); } print(o.join(\"|\"));' 2>&1");
}

std::string Geometry(const imaging::Rect& r) {
    return std::to_string(r.origin.x) + "," + std::to_string(r.origin.y) + " " +
           std::to_string(r.size.width) + "x" + std::to_string(r.size.height);
}

DesktopCase X11RootCase() {
    return {
        "X11Root",
        true,
        MonitorPictures::Composed,
        [] { return XMonitors(); },
        [] { return std::make_unique<platform::X11RootDesktop>(); },
        XScreen,
        [](const MonitorList&) {
            std::string store;
            fileio::ReadWholeFile(kSession->session->ConfigHome() + "/kelvane/desktop.ini", store);
            return store.find("ComposedWallpaperOrigin=0,0") != std::string::npos ? "" : "store: " + store;
        },
        [] {
            // Before the program composes again, the backend draws the composed picture again as
            // it is (not laid out anew) for the monitor that is left: a new root pixmap.
            const std::string before = Output("xprop -root _XROOTPMAP_ID");
            const MonitorList now = Unplug();
            bool redrawn = false;
            for (const testsupport::Deadline deadline; !deadline.Passed() && !redrawn;) {
                HandleEventsFor(std::chrono::milliseconds(100));
                redrawn = Output("xprop -root _XROOTPMAP_ID") != before;
            }
            EXPECT_TRUE(redrawn) << "no new root pixmap after the monitor went";
            EXPECT_EQ(testsupport::QuadrantsShownIn(XScreen(), testsupport::kFirstMonitor, kColoursA), "");
            return now;
        },
        Replug,
        [] {}};
}

DesktopCase XfceCase() {
    return {"Xfce",
            true,
            MonitorPictures::PerMonitor,
            [] {
                // Without a window manager xfdesktop needs the workspace properties to map its window.
                Shell("xprop -root -f _NET_NUMBER_OF_DESKTOPS 32c -set _NET_NUMBER_OF_DESKTOPS 1");
                Shell("xprop -root -f _NET_CURRENT_DESKTOP 32c -set _NET_CURRENT_DESKTOP 0");
                Shell("xfconf-query -c xfce4-desktop -p /desktop-icons/style --create -t int -s 0");
                started = kSession->session->Start({"xfdesktop", "--disable-wm-check"});
                if (!kSession->session->WaitForWindow("xfdesktop", testsupport::kComponentDeadlineMs))
                    return MonitorList{};
                return XMonitors();
            },
            [] {
                return std::make_unique<platform::XfceDesktop>(
                    QStringList{testsupport::kFirstOutput, testsupport::kSecondOutput});
            },
            XScreen,
            [](const MonitorList& monitors) {
                const std::string fitted = std::to_string(platform::MonitorSizedStyle().xfceImageStyle);
                std::string differ;
                for (const Monitor& monitor : monitors) {
                    differ += Expect(monitor.name + " last-image", XfceProperty(monitor.name, "last-image"),
                                     MonitorPicture(monitor));
                    differ += Expect(monitor.name + " image-style", XfceProperty(monitor.name, "image-style"),
                                     fitted);
                }
                return differ;
            },
            Unplug,
            Replug,
            StopStarted};
}

DesktopCase PlasmaCase() {
    return {"Plasma",
            true,
            MonitorPictures::PerMonitor,
            [] {
                ::setenv("QT_QUICK_BACKEND", "software", 1);
                ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
                ::setenv("QT_XCB_GL_INTEGRATION", "none", 1);
                ::setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
                ::setenv("KDE_FULL_SESSION", "true", 1);
                ::setenv("KDE_SESSION_VERSION", "5", 1);
                // No cross-fade: the screen shows the new picture at once.
                std::ofstream(kSession->session->ConfigHome() + "/kdeglobals")
                    << "[KDE]\nAnimationDurationFactor=0\n";
                ::unsetenv("QT_QPA_PLATFORM");  // the shell draws on the display; the test stays headless
                started = kSession->session->Start({"plasmashell", "--no-respawn"});
                ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
                // Both desktops up: one containment on each screen, and their windows (named in the locale's
                // words).
                const bool up = kSession->session->WaitFor(
                    "gdbus call --session --dest org.kde.plasmashell --object-path /PlasmaShell --method "
                    "org.kde.PlasmaShell.evaluateScript 'var n = 0, a = desktops(); for (var i = 0; i < "
                    "a.length; i++) if (a[i].screen >= 0) n++; print(n)' | grep -q \"'2'\" && "
                    "[ $(xwininfo -root -children | grep -c ' @ QRect(') -ge 2 ]",
                    90000);
                return up ? XMonitors() : MonitorList{};
            },
            [] { return std::make_unique<platform::KdeDesktop>(); },
            XScreen,
            [](const MonitorList& monitors) {
                const std::string screens = PlasmaScreens();
                const std::string fitted = std::to_string(platform::MonitorSizedStyle().kdeFillMode);
                std::string differ;
                for (const Monitor& monitor : monitors) {
                    const std::string line =
                        Geometry(monitor.geometry) + " file://" + MonitorPicture(monitor) + " " + fitted;
                    if (screens.find(line) == std::string::npos) differ += "no '" + line + "' in " + screens;
                }
                // The shell saves its file a little later; the next start reads the primary's from it.
                std::string file;
                fileio::ReadWholeFile(
                    kSession->session->ConfigHome() + "/plasma-org.kde.plasma.desktop-appletsrc", file);
                const std::optional<platform::PlasmaWallpaper> saved = platform::ShownPlasmaWallpaper(file);
                const std::string primary = "file://" + MonitorPicture(monitors.front());
                if (!saved || saved->image != primary) differ += "the file's first screen is not " + primary;
                return differ;
            },
            Unplug,
            Replug,
            StopStarted};
}

DesktopCase LxqtCase() {
    return {"Lxqt",
            true,
            MonitorPictures::Composed,
            [] {
                ::setenv("QT_QPA_PLATFORM", "xcb", 1);  // the desktop draws on the display
                started = kSession->session->Start({"pcmanfm-qt", "--desktop"});
                const bool up = kSession->session->WaitFor(
                    "xwininfo -root -children | grep '\"pcmanfm-qt\"' | grep -q 1792x1024",
                    testsupport::kComponentDeadlineMs);
                ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
                return up ? XMonitors() : MonitorList{};
            },
            [] { return std::make_unique<platform::PcmanfmDesktop>(); },
            XScreen,
            [](const MonitorList& monitors) {
                const std::string settings =
                    kSession->session->ConfigHome() + "/pcmanfm-qt/default/settings.conf";
                const std::string wallpaper =
                    Trimmed(Output("sed -n 's/^Wallpaper=//p' '" + settings + "' | xargs readlink -f"));
                // pcmanfm-qt shows the mode it is given without saving it: the screen shows it.
                return Expect("Wallpaper", wallpaper, ComposedPath(monitors));
            },
            Unplug,
            Replug,
            [] {
                Shell("pcmanfm-qt --quit");
                StopStarted();
            }};
}

DesktopCase MateCase() {
    return {"Mate",
            true,
            MonitorPictures::Composed,
            [] {
                // dconf, the one writer of everyone's settings: with the keyfile backend each process
                // writes back the whole file as it last read it, and caja's writes while it starts
                // took back ours.
                ::setenv("GSETTINGS_BACKEND", "dconf", 1);
                Shell("gsettings set org.mate.background background-fade false");
                // Its icons would cover the first monitor's corner.
                for (const char* key : {"computer-icon-visible", "home-icon-visible", "trash-icon-visible",
                                        "volumes-visible", "network-icon-visible"})
                    Shell(std::string("gsettings set org.mate.caja.desktop ") + key + " false");
                started = kSession->session->Start({"caja", "--force-desktop", "--no-default-window"});
                const bool up = kSession->session->WaitFor(
                    "xwininfo -root -children | grep '\"desktop_window\"' | grep -q 1792x1024",
                    testsupport::kComponentDeadlineMs);
                return up ? XMonitors() : MonitorList{};
            },
            [] {
                KeepRunningWhenTheBusGoes();
                return std::make_unique<platform::GSettingsDesktop>(platform::kMateBackground);
            },
            XScreen,
            [](const MonitorList& monitors) {
                return Expect("picture-options",
                              Trimmed(Output("gsettings get org.mate.background picture-options")),
                              "'spanned'") +
                       Expect("picture-filename",
                              Trimmed(Output("gsettings get org.mate.background picture-filename")),
                              "'" + ComposedPath(monitors) + "'");
            },
            Unplug,
            Replug,
            StopStarted};
}

// ---- GNOME: a headless shell with two virtual monitors

std::unique_ptr<testsupport::GnomeShellSession> gnome;

// What the shell's display configuration takes: "(x, y, scale, transform, primary, [monitors])"
// for each logical monitor, applied for this session only (method 1).
bool ApplyGnomeMonitors(const std::string& logicalMonitors) {
    const std::string config =
        "gdbus call --session --dest org.gnome.Mutter.DisplayConfig --object-path "
        "/org/gnome/Mutter/DisplayConfig --method org.gnome.Mutter.DisplayConfig.";
    const std::string serial =
        Trimmed(Output(config + "GetCurrentState | sed -n 's/^(uint32 \\([0-9]*\\),.*/\\1/p'"));
    return kSession->session->Run(config + "ApplyMonitorsConfig " + serial + " 1 \"" + logicalMonitors +
                                  "\" '{}' >/dev/null") == 0;
}

constexpr const char* kGnomeFirst = "(0, 0, 1.0, uint32 0, true, [('Meta-0', '1024x768@60.000', @a{sv} {})])";
constexpr const char* kGnomeSecond =
    "(1024, 0, 1.0, uint32 0, false, [('Meta-1', '768x1024@60.000', @a{sv} {})])";

MonitorList GnomeMonitors(bool both = true) {
    MonitorList monitors{{"Meta-0", testsupport::kFirstMonitor, true}};
    if (both) monitors.push_back({"Meta-1", testsupport::kSecondMonitor, false});
    return monitors;
}

std::string GnomeSetting(const std::string& key) {
    return Trimmed(Output("gsettings get org.gnome.desktop.background " + key));
}

DesktopCase GnomeCase() {
    return {"Gnome",
            false,
            MonitorPictures::Composed,
            [] {
                gnome = std::make_unique<testsupport::GnomeShellSession>(
                    kSession->session->Home() + "/gnome",
                    std::vector<std::pair<int, int>>{{1024, 768}, {768, 1024}}, false);
                const std::string laidOut =
                    gnome->Ok() ? gnome
                                      ->Eval(
                                          "Main.layoutManager.monitors.map(m => m.x + \",\" + m.y + \" \" + "
                                          "m.width + \"x\" + m.height).join(\"|\")")
                                      .value_or("")
                                : "";
                return laidOut == "\"0,0 1024x768|1024,0 768x1024\"" ? GnomeMonitors() : MonitorList{};
            },
            [] {
                KeepRunningWhenTheBusGoes();
                return std::make_unique<platform::GSettingsDesktop>(platform::kGnomeBackground);
            },
            [] {
                const std::string shot = kSession->folder + "/gnome-shot.png";
                if (!gnome->Screenshot(shot)) return imaging::Bitmap();
                try {
                    return imaging::LoadPicture(shot);
                } catch (const std::exception&) {
                    return imaging::Bitmap();
                }
            },
            [](const MonitorList& monitors) {
                const std::string uri = "'file://" + ComposedPath(monitors) + "'";
                return Expect("picture-options", GnomeSetting("picture-options"), "'spanned'") +
                       Expect("picture-uri", GnomeSetting("picture-uri"), uri) +
                       Expect("picture-uri-dark", GnomeSetting("picture-uri-dark"), uri);
            },
            [] {
                return ApplyGnomeMonitors(std::string("[") + kGnomeFirst + "]") ? GnomeMonitors(false)
                                                                                : MonitorList{};
            },
            [] {
                return ApplyGnomeMonitors(std::string("[") + kGnomeFirst + ", " + kGnomeSecond + "]")
                           ? GnomeMonitors()
                           : MonitorList{};
            },
            [] { gnome.reset(); }};
}

// ---- sway: two headless outputs, the second turned to portrait

std::unique_ptr<testsupport::SwaySession> sway;

imaging::Bitmap SwayScreen() {
    const std::string shot = kSession->folder + "/sway-shot.png";
    if (!sway->Screenshot(shot)) return {};
    try {
        return imaging::LoadPicture(shot);
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<platform::SwayOutput> SwayOutputs() {
    return platform::ParseOutputs(platform::SwayIpc(sway->Socket()).Outputs());
}

// The outputs under the names an X client of XWayland gives them (the backend finds sway's by place)
// or under sway's own (what swaybg takes).
MonitorList SwayMonitors(bool swaysNames) {
    MonitorList monitors;
    int n = 0;
    for (const platform::SwayOutput& output : SwayOutputs()) {
        monitors.push_back({swaysNames ? output.name : "XWAYLAND" + std::to_string(n), output.rect, n == 0});
        ++n;
    }
    return monitors;
}

// The swaybg process that shows the background: its arguments, links resolved.
std::string SwaybgArguments() {
    return Output(
        "for p in $(pgrep -x swaybg); do tr '\\0' '\\n' < /proc/$p/cmdline | while read -r a; do "
        "[ -L \"$a\" ] && readlink -f \"$a\" || echo \"$a\"; done | tr '\\n' ' '; echo; done");
}

DesktopCase SwayCase(bool throughIpc) {
    return {throughIpc ? "Sway" : "SwaybgOnSway",
            false,
            MonitorPictures::PerMonitor,
            [throughIpc] {
                if (!sway) {
                    sway = testsupport::SwaySession::TwoMonitors(kSession->session->Home() + "/sway-run");
                    if (!sway->Ok()) return MonitorList{};
                    ::setenv("WAYLAND_DISPLAY", sway->WaylandDisplay().c_str(), 1);
                }
                throughIpc ? ::setenv("SWAYSOCK", sway->Socket().c_str(), 1) : ::unsetenv("SWAYSOCK");
                return SwayMonitors(!throughIpc);
            },
            [] { return std::make_unique<platform::WlrootsDesktop>(); },
            SwayScreen,
            [throughIpc](const MonitorList& monitors) {
                const std::string arguments = SwaybgArguments();
                std::string differ;
                for (const platform::SwayOutput& output : SwayOutputs()) {
                    for (const Monitor& monitor : monitors) {
                        if (!(monitor.geometry == output.rect)) continue;
                        const std::string wanted = "-o " + output.name + " -i " + MonitorPicture(monitor) +
                                                   " -m " + platform::MonitorSizedStyle().swayMode;
                        const std::string ours = "--output " + output.name + " --image " +
                                                 MonitorPicture(monitor) + " --mode " +
                                                 platform::MonitorSizedStyle().swayMode;
                        if (arguments.find(throughIpc ? wanted : ours) == std::string::npos)
                            differ += "no '" + (throughIpc ? wanted : ours) + "' in " + arguments;
                    }
                }
                return differ;
            },
            [throughIpc] {
                // A new output (sway 1.7 cannot take one away): the next hand-over covers it.
                if (throughIpc) platform::SwayIpc(sway->Socket()).RunCommand("create_output");
                return SwayMonitors(!throughIpc);
            },
            [throughIpc] { return SwayMonitors(!throughIpc); },
            [throughIpc] {
                // Our swaybg ends: sway's own shows the next case's pictures.
                if (!throughIpc) platform::WlrootsDesktop().SetDeskWallpaper("");
            }};
}

INSTANTIATE_TEST_SUITE_P(Desktops, SeveralMonitorsTest,
                         testing::Values(X11RootCase(), XfceCase(), PlasmaCase(), LxqtCase(), MateCase(),
                                         GnomeCase(), SwayCase(false), SwayCase(true)),
                         CaseName);

}  // namespace
