/*
 * Starts a headless GNOME Shell with private buses and lets a test drive it over D-Bus. The
 * constructor sets the environment first, since the buses, gsettings and the shell inherit it;
 * then come the two buses, the extension setting and the shell itself. It waits until the shell
 * has settled and creates a virtual pointer inside it. Screenshots go through a gdbus call, while
 * pointer moves are scripts passed to Eval and use that stored pointer. An early return leaves
 * ready_ false, and the destructor stops what had been started.
 */
#include "support/gnome_shell_session.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/desktop_components.h"
#include "support/poll.h"
#include "support/x_session.h"

namespace testsupport {
namespace {

// Gives the bus's process id once its socket file exists, or 0 when it did not start or the socket
// did not appear in time. The first argument is either --session or --config-file=PATH.
pid_t StartBus(const std::string& configOrType, const std::string& socket, const std::string& log) {
    const pid_t bus = SpawnProcess(
        {"dbus-daemon", configOrType, "--address=unix:path=" + socket, "--nofork", "--nopidfile"}, log);
    return bus > 0 && WaitUntil([&] { return std::filesystem::exists(socket); }) ? bus : 0;
}

}  // namespace

GnomeShellSession::GnomeShellSession(const std::string& folder, int width, int height, bool trayExtension)
    : GnomeShellSession(folder, {{width, height}}, trayExtension) {}

GnomeShellSession::GnomeShellSession(const std::string& folder,
                                     const std::vector<std::pair<int, int>>& monitors, bool trayExtension)
    : folder_(folder), runtime_(folder + "/run") {
    const std::string home = folder_ + "/home";
    for (const char* sub : {"/.config", "/.local/share", "/.local/state", "/.cache"})
        std::filesystem::create_directories(home + sub);
    std::filesystem::create_directories(runtime_);
    ::chmod(runtime_.c_str(), 0700);
    // The two bus addresses must name the same sockets as the StartBus calls below, or clients
    // would look for a bus where none listens.
    const std::pair<const char*, std::string> environment[] = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_STATE_HOME", home + "/.local/state"},
        {"XDG_CACHE_HOME", home + "/.cache"},
        {"XDG_RUNTIME_DIR", runtime_},
        {"GSETTINGS_BACKEND", "dconf"},
        {"NO_AT_BRIDGE", "1"},
        {"XDG_SESSION_TYPE", "wayland"},
        {"XDG_CURRENT_DESKTOP", "GNOME"},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime_ + "/bus"},
        {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + runtime_ + "/system_bus"},
    };
    for (const auto& [name, value] : environment) ::setenv(name, value.c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");

    // A system bus that lets everyone do everything, and holds nothing.
    const std::string systemConfig = folder_ + "/system-bus.conf";
    // The stream is a temporary, closed at the end of the statement, so the bus finds a complete
    // file.
    std::ofstream(systemConfig)
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>system</type><listen>unix:path="
        << runtime_
        << "/system_bus</listen><auth>EXTERNAL</auth>\n"
           "<policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/><allow "
           "own=\"*\"/>"
           "</policy></busconfig>\n";
    systemBus_ =
        StartBus("--config-file=" + systemConfig, runtime_ + "/system_bus", folder_ + "/system-bus.log");
    sessionBus_ = StartBus("--session", runtime_ + "/bus", folder_ + "/session-bus.log");
    if (systemBus_ == 0 || sessionBus_ == 0) return;

    const std::string extensions = trayExtension ? "\"['ubuntu-appindicators@ubuntu.com']\"" : "\"[]\"";
    // Written before the shell starts, so it loads the right extensions from the beginning. The
    // dconf backend writes through a service on the session bus, which must therefore be running
    // already.
    if (std::system(("gsettings set org.gnome.shell enabled-extensions " + extensions).c_str()) != 0) return;

    // Unsafe mode makes the shell answer Eval and Screenshot calls from outside; without it they
    // are refused.
    std::vector<std::string> argv{"gnome-shell", "--headless", "--wayland", "--no-x11", "--unsafe-mode"};
    // A monitor of {1024, 768} becomes the two arguments --virtual-monitor 1024x768.
    for (const auto& [width, height] : monitors)
        argv.insert(argv.end(), {"--virtual-monitor", std::to_string(width) + "x" + std::to_string(height)});
    shell_ = SpawnProcess(argv, folder_ + "/shell.log");
    if (shell_ == 0) return;
    // The shell opens its overview after its start-up; a single early hide comes too soon.
    ready_ = WaitUntil([&] {
        // While the shell is not yet on the bus, Eval gives nothing and the wait goes on. Each try
        // hides the overview and the banners again, and the last expression is the result that is
        // compared.
        return Eval(
                   "Main.overview.hide(); Main.messageTray._bannerBin.hide(); "
                   "!Main.layoutManager._startingUp && !Main.overview.visible && "
                   "!Main.overview.animationInProgress")
                   .value_or("") == "true";
    });
    for (const auto& entry : std::filesystem::directory_iterator(runtime_)) {
        const std::string name = entry.path().filename().string();
        // Takes the socket wayland-0 but not its lock file wayland-0.lock, which the dot rules
        // out.
        if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) display_ = name;
    }
    // The pointer device is made now: events sent right after its creation would be lost.
    ready_ = ready_ && !display_.empty() &&
             Eval(
                 "const C = imports.gi.Clutter; global.testPointer = C.get_default_backend()"
                 ".get_default_seat().create_virtual_device(C.InputDeviceType.POINTER_DEVICE); true")
                     .value_or("") == "true";
}

GnomeShellSession::~GnomeShellSession() {
    // The shell goes before the buses it is connected to. An id of 0 means the process was not
    // started.
    if (shell_ > 0) StopProcess(shell_);
    if (sessionBus_ > 0) StopProcess(sessionBus_);
    if (systemBus_ > 0) StopProcess(systemBus_);
}

std::optional<std::string> GnomeShellSession::Eval(const std::string& script) const {
    // The script holds no single quote; gdbus prints (true, 'RESULT').
    const std::string reply = CommandOutput(
        "gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell --method "
        "org.gnome.Shell.Eval '" +
        script + "' 2>/dev/null");
    const std::string prefix = "(true, '";
    // For the reply (true, 'true') the prefix is 8 characters long and the closing mark is found
    // at 12, which leaves the 4 characters of the result. Searching from the back keeps a quote
    // and bracket inside the result from cutting it short.
    const size_t end = reply.rfind("')");
    // A failed call prints nothing here and a failed script answers (false, ...); neither begins
    // with the prefix.
    if (reply.rfind(prefix, 0) != 0 || end == std::string::npos) return std::nullopt;
    return reply.substr(prefix.size(), end - prefix.size());
}

bool GnomeShellSession::Screenshot(const std::string& pngPath) const {
    // The two false arguments leave out the cursor and the flash. The path stands between single
    // quotes in the shell command, so it must hold none.
    return CommandOutput(
               "gdbus call --session --dest org.gnome.Shell.Screenshot --object-path "
               "/org/gnome/Shell/Screenshot --method org.gnome.Shell.Screenshot.Screenshot false false '" +
               pngPath + "' 2>/dev/null")
               .rfind("(true", 0) == 0;
}

// The click follows the move by 1 ms and the release by another: at 5000 ms the events carry
// 5000000, 5001000 and 5002000, so their times rise in the order they are sent.
bool GnomeShellSession::Pointer(int x, int y, bool click) const {
    // Clutter's times are in microseconds.
    std::string script =
        "const C = imports.gi.Clutter; const t = global.get_current_time() * 1000; "
        "global.testPointer.notify_absolute_motion(t, " +
        std::to_string(x) + ", " + std::to_string(y) + "); ";
    if (click)
        script +=
            "global.testPointer.notify_button(t + 1000, C.BUTTON_PRIMARY, C.ButtonState.PRESSED); "
            "global.testPointer.notify_button(t + 2000, C.BUTTON_PRIMARY, C.ButtonState.RELEASED); ";
    // The closing true gives the script a known result; a script that throws does not reach it,
    // and the method returns false.
    return Eval(script + "true").value_or("") == "true";
}

}  // namespace testsupport
