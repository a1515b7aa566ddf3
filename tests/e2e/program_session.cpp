/*
 * Runs the real program and its helpers as child processes on a private X display and lets a test
 * act on them from outside. The constructors bring up the display, then, where asked for, a
 * session bus and a tray host; Start or Launch forks the program with an environment made of the
 * session's own folders, and its pid is kept in program_. Window queries and input go through
 * xdotool on the shell, while pings, the clipboard and root pixels use short-lived Xlib
 * connections of their own. Settings and the desktop store have to be written before the start
 * that should read them. A pid is set back to 0 once its end has been collected, and the
 * destructor stops what is still recorded.
 */
#include "program_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace testsupport {

namespace {

using SteadyClock = std::chrono::steady_clock;

const char* const kProgram = KELVANE_BINARY_DIR "/src/app/kelvane";

// Cuts newlines and spaces off the end alone; leading ones stay. Command output comes with a final
// newline that would spoil comparisons and commands built from an id.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Exit status of a child that has ended, -1 while it runs (or when it was killed by a signal).
std::optional<int> ExitStatus(pid_t pid, bool wait) {
    int status = 0;
    // An empty result means the child still runs. It also comes back for a pid whose end was
    // collected earlier, because waitpid then fails, so callers must drop a pid as soon as they
    // get a status. A child killed by a signal yields -1.
    const pid_t done = waitpid(pid, &status, wait ? 0 : WNOHANG);
    if (done != pid) return std::nullopt;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProgramSession::ProgramSession(bool trayHost) : x_(XSession::Options{1024, 768, trayHost}) {}

ProgramSession::ProgramSession(int screenWidth, int screenHeight)
    : x_(XSession::Options{screenWidth, screenHeight, true}) {}

// Trayer is started by the XSession itself, so StartHost is called here for the other hosts alone.
// The bus has to come first: StartHost refuses a panel while busAddress_ is empty, so a panel
// asked for without a bus leaves hostOk_ false.
ProgramSession::ProgramSession(TrayHost host, bool sessionBus)
    : x_(XSession::Options{1024, 768, host == TrayHost::Trayer}) {
    if (!x_.Ok()) return;
    hostOk_ = (!sessionBus || StartSessionBus()) && (host == TrayHost::Trayer || StartHost(host));
}

// The program goes before the panel and the bus it may be talking to. The display and the
// temporary folders are members, destroyed after this body, so they outlast all three processes.
ProgramSession::~ProgramSession() {
    if (program_ > 0) StopProcess(program_);
    if (panel_ > 0) StopProcess(panel_);
    if (bus_ > 0) StopProcess(bus_);
}

// Returns the child's pid, or -1 when fork fails, which is why callers test for a value above 0. A
// command that cannot be executed still gives a valid pid; that child ends with status 127.
pid_t ProgramSession::SpawnOnBus(const std::vector<std::string>& argv, int output) const {
    const std::string home = panelHome_.path().toStdString();
    const pid_t pid = fork();
    if (pid == 0) {
        // The kernel sends the child SIGTERM when its parent dies, so a crashed test leaves no
        // daemon or panel behind. The setting survives the exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The bus's own services (xfconfd) take its environment: private folders first.
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit().constData(), 1);
        setenv("DISPLAY", x_.Display().c_str(), 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("XDG_CURRENT_DESKTOP");
        unsetenv("SESSION_MANAGER");
        // Still empty while the bus daemon itself is being started; the panels started later get
        // the address it printed.
        if (!busAddress_.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", busAddress_.c_str(), 1);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(output >= 0 ? output : devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached when the exec failed. _exit skips the exit handlers and stdio buffers copied
        // from the test process, which must not run or be flushed a second time here.
        _exit(127);
    }
    return pid;
}

bool ProgramSession::StartSessionBus() {
    // The daemon writes its address on standard output, here a pipe.
    int out[2];
    if (pipe(out) != 0) return false;
    bus_ = SpawnOnBus({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, out[1]);
    // The parent has to give up its copy of the write end. With it open, the read below would
    // never see the end of the pipe if the daemon died before printing a line.
    close(out[1]);
    std::string address;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') address += c;
    close(out[0]);
    busAddress_ = address;
    return bus_ > 0 && !busAddress_.empty();
}

bool ProgramSession::StartHost(TrayHost host) {
    // The panels leave the switch and are set up below; the other two hosts need neither the bus
    // nor a configuration.
    switch (host) {
        case TrayHost::NoHost:
            return true;
        case TrayHost::Trayer:
            return x_.StartTrayHost();
        case TrayHost::XfcePanel:
        case TrayHost::LxqtPanel:
            break;
    }
    // One panel per session: a second would overwrite panel_, and the first could no longer be
    // stopped.
    if (busAddress_.empty() || panel_ > 0) return false;
    const std::string config = panelHome_.path().toStdString() + "/.config";
    // Both panels' configurations are written whichever one starts, each under its own folder. The
    // folders must exist first, since ofstream creates none.
    QDir().mkpath(QString::fromStdString(config + "/xfce4/xfconf/xfce-perchannel-xml"));
    QDir().mkpath(QString::fromStdString(config + "/lxqt"));
    // One panel along the top edge with the notification area alone; without a configuration
    // xfce4-panel asks a question in a dialog first.
    std::ofstream(config + "/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<channel name=\"xfce4-panel\" version=\"1.0\">\n"
           " <property name=\"configver\" type=\"int\" value=\"2\"/>\n"
           " <property name=\"panels\" type=\"array\">\n"
           "  <value type=\"int\" value=\"1\"/>\n"
           "  <property name=\"panel-1\" type=\"empty\">\n"
           "   <property name=\"position\" type=\"string\" value=\"p=6;x=0;y=0\"/>\n"
           "   <property name=\"length\" type=\"uint\" value=\"100\"/>\n"
           "   <property name=\"size\" type=\"uint\" value=\"28\"/>\n"
           "   <property name=\"plugin-ids\" type=\"array\"><value type=\"int\" value=\"1\"/></property>\n"
           "  </property>\n"
           " </property>\n"
           " <property name=\"plugins\" type=\"empty\">\n"
           "  <property name=\"plugin-1\" type=\"string\" value=\"systray\"/>\n"
           " </property>\n"
           "</channel>\n";
    std::ofstream(config + "/lxqt/panel.conf") << "panels=panel1\n\n[panel1]\nplugins=statusnotifier\n"
                                                  "position=Top\ndesktop=0\n\n[statusnotifier]\n"
                                                  "type=statusnotifier\n";
    // Panels without a window manager want to know the desktops.
    x_.Run("xprop -root -f _NET_NUMBER_OF_DESKTOPS 32c -set _NET_NUMBER_OF_DESKTOPS 1");
    x_.Run("xprop -root -f _NET_CURRENT_DESKTOP 32c -set _NET_CURRENT_DESKTOP 0");
    panel_ = host == TrayHost::XfcePanel ? SpawnOnBus({"xfce4-panel", "--disable-wm-check"})
                                         : SpawnOnBus({"lxqt-panel"});
    // A live process is not yet a tray host. The wait ends when the watcher on the bus reports a
    // registered host, so that a program started afterwards finds one.
    return panel_ > 0 && WaitUntil([this] {
               return OnBus(
                          "gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path "
                          "/StatusNotifierWatcher --method org.freedesktop.DBus.Properties.Get "
                          "org.kde.StatusNotifierWatcher IsStatusNotifierHostRegistered 2>/dev/null")
                          .find("true") != std::string::npos;
           });
}

std::string ProgramSession::OnBus(const std::string& command) const {
    // The quotes keep the shell from splitting the address. A variable set in front of a command
    // reaches that command alone, so in a pipeline or list just the first one gets the bus.
    return x_.Capture("DBUS_SESSION_BUS_ADDRESS='" + busAddress_ + "' " + command);
}

void ProgramSession::Signal(int signalNumber) const {
    // The guard matters: kill with pid 0 would signal the test's own process group.
    if (program_ > 0) kill(program_, signalNumber);
}

void ProgramSession::CloseWindow(const std::string& window) const {
    Display* display = XOpenDisplay(x_.Display().c_str());
    if (display == nullptr) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    // The id must be decimal, as xdotool prints it. stoul reads base 10, so it throws on an empty
    // string and takes a hexadecimal "0x..." id, such as TrayIconWindow finds, for 0.
    event.xclient.window = std::stoul(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the server hands the event to the client that created the window. Closing
    // the connection next also pushes the request out, so no separate flush is needed.
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XCloseDisplay(display);
}

std::string ProgramSession::Home() const { return home_.path().toStdString() + "/"; }
std::string ProgramSession::ConfigHome() const { return config_.path().toStdString() + "/"; }
std::string ProgramSession::SettingsFile() const { return Home() + "kelvane.ini"; }

void ProgramSession::WriteSettings(const std::string& text) const {
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before a following Start. Earlier contents are replaced, not added to.
    std::ofstream(SettingsFile(), std::ios::binary) << text;
}

void ProgramSession::WriteDesktopStore(const std::string& text) const {
    QDir().mkpath(QString::fromStdString(ConfigHome() + "kelvane"));
    std::ofstream(ConfigHome() + "kelvane/desktop.ini", std::ios::binary) << text;
}

std::optional<std::string> ProgramSession::ReadFile(const std::string& path) const {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    // An existing but empty file gives an empty string, which callers can tell from the empty
    // optional of a file that cannot be opened.
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The program sees only this session: its display (X11, not the tests' offscreen platform), its
// folders, no session bus (so the tray is the XEmbed host, and nothing starts a bus daemon for
// the display), a runtime folder of its own (the single-instance lock lives there).
pid_t ProgramSession::Spawn() const {
    // The argument list is built before the fork and points into kProgram and `arguments` without
    // copying; exec does not write through these pointers, so the casts are harmless.
    std::vector<char*> argv = {const_cast<char*>(kProgram)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        setenv("DISPLAY", x_.Display().c_str(), 1);
        setenv("KELVANE_HOME", home_.path().toLocal8Bit().constData(), 1);
        setenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit().constData(), 1);
        setenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit().constData(), 1);
        setenv("KELVANE_DESKTOP", desktopBackend.c_str(), 1);
        setenv("LANG", locale.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // These variables take precedence over LANG. Left over from the tester's own environment,
        // they would override `locale`.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        unsetenv("LANGUAGE");
        unsetenv("QT_QPA_PLATFORMTHEME");
        // The session's private bus, or none at all (and none autolaunched).
        setenv("DBUS_SESSION_BUS_ADDRESS", busAddress_.empty() ? "disabled:" : busAddress_.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDOUT_FILENO);
        // Without a timing log, standard error stays the test's own and the program's messages
        // appear in the test output. With one, each start empties the file first, so read it
        // before starting again.
        if (!timingLog.empty()) {
            setenv("QT_LOGGING_RULES", "kelvane.timing=true", 1);
            dup2(open(timingLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
        }
        execv(kProgram, argv.data());
        _exit(127);
    }
    return pid;
}

// Overwrites program_ without looking at it. Let an earlier program end first, or the session
// loses its pid and neither Signal nor the destructor can reach it.
void ProgramSession::Launch() { program_ = Spawn(); }

bool ProgramSession::Start() {
    Launch();
    // The wait also ends when the program dies, which saves sitting out the whole deadline. Since
    // either event ends it, Running is asked once more to tell a mapped window from an early exit.
    return program_ > 0 && WaitUntil([this] { return !MainWindow().empty() || !Running(); }) && Running();
}

// The copy's pid stays local, so program_ keeps naming the first one. A result of -1 can also mean
// that the copy was killed by a signal.
int ProgramSession::RunSecondCopy(int timeoutMs) {
    const pid_t second = Spawn();
    std::optional<int> status;
    if (!WaitUntil([&] { return (status = ExitStatus(second, false)).has_value(); },
                   std::chrono::milliseconds(timeoutMs))) {
        StopProcess(second);
        return -1;
    }
    return *status;
}

int ProgramSession::StartCopiesAtOnce(int copies, int timeoutMs) {
    std::vector<pid_t> running;
    for (int i = 0; i < copies; ++i) running.push_back(Spawn());
    bool failed = false;
    const auto reap = [&] {
        // The test for erasing also collects the child's end, so a pid must leave the list in the
        // same step; asked again, it would look as if it still ran.
        std::erase_if(running, [&](pid_t pid) {
            const std::optional<int> status = ExitStatus(pid, false);
            if (status && *status != 0) failed = true;
            return status.has_value();
        });
        return running.size() <= 1;
    };
    // Whether the wait succeeded does not matter here; the count after the last reap decides. With
    // three copies of which two end with 0, one is left and 1 is returned. If all three end with
    // 0, the result is 0 and program_ is untouched.
    WaitUntil(reap, std::chrono::milliseconds(timeoutMs));
    std::this_thread::sleep_for(std::chrono::seconds(2));  // a late second copy would show by now
    reap();
    if (failed || running.size() != 1) {
        for (pid_t pid : running) StopProcess(pid);
        return failed ? -1 : static_cast<int>(running.size());
    }
    program_ = running.front();
    return 1;
}

bool ProgramSession::Running() {
    if (program_ <= 0) return false;
    // Asking collects the end of the program and throws its status away. A later WaitForExit then
    // finds program_ at 0 and returns -1, so call WaitForExit directly when the status matters.
    if (ExitStatus(program_, false).has_value()) {
        program_ = 0;
        return false;
    }
    return true;
}

int ProgramSession::WaitForExit(int timeoutMs) {
    if (program_ <= 0) return -1;
    std::optional<int> status;
    if (!WaitUntil([&] { return (status = ExitStatus(program_, false)).has_value(); },
                   std::chrono::milliseconds(timeoutMs)))
        return -1;
    program_ = 0;
    return *status;
}

std::string ProgramSession::MainWindow() const {
    // The main window's title always names "現在の壁紙", or is the layout's caption before start-up
    // (in English under an English locale).
    return FindWindow("現在の壁紙|壁紙を取り替える|^Current wallpaper|^Wallpaper Changer$");
}

// The pattern is put between single quotes on a shell line and so must not contain one itself. Of
// several matches the first line of output is taken.
std::string ProgramSession::FindWindow(const std::string& titlePattern) const {
    const std::string found =
        x_.Capture("xdotool search --onlyvisible --name '" + titlePattern + "' 2>/dev/null");
    return Trimmed(found.substr(0, found.find('\n')));
}

std::string ProgramSession::WindowTitle(const std::string& window) const {
    return Trimmed(x_.Capture("xdotool getwindowname " + window + " 2>/dev/null"));
}

std::string ProgramSession::TrayIconWindow() const {
    // trayer's panel holds the docked icons; ours carries the program's class.
    const std::string panel =
        Trimmed(x_.Capture("xdotool search --classname '^panel$' 2>/dev/null | head -n 1"));
    if (panel.empty()) return {};
    std::istringstream tree(x_.Capture("xwininfo -tree -id " + panel + " 2>/dev/null"));
    for (std::string line; std::getline(tree, line);) {
        // xwininfo prints the class pair in parentheses after the title, so the opening
        // parenthesis ties the match to the class and not to a window title that holds the same
        // word. The id is the first word of the line, in hexadecimal.
        if (line.find("(\"kelvane\"") == std::string::npos) continue;
        std::istringstream words(line);
        std::string id;
        words >> id;
        return id;
    }
    return {};
}

void ProgramSession::ClickInWindow(const std::string& window, int x, int y, int button) const {
    // The pointer arrives 0.2 seconds before the press, which gives the program time to handle the
    // move. Returning means the click was sent, not that it was handled; WaitForInputHandled
    // covers that.
    x_.Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
           " sleep 0.2 click " + std::to_string(button));
}

namespace {

// _NET_WM_PING from a connection of the test's own: the window manager's question whether a
// window still answers. The answer goes to the root window, to those who listen for its changes
// (toolkits differ in which of the two masks they send it with).
class Pinger {
public:
    Pinger(const std::string& displayName, const std::string& window)
        : display_(XOpenDisplay(displayName.c_str())), window_(std::stoul(window)) {
        // Without a display the atoms stay 0 and nothing may be sent; callers check Ok before Send
        // or Answered.
        if (display_ == nullptr) return;
        XSelectInput(display_, DefaultRootWindow(display_), StructureNotifyMask | SubstructureNotifyMask);
        protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
        ping_ = XInternAtom(display_, "_NET_WM_PING", False);
    }
    ~Pinger() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    // A copy would close the same connection a second time.
    Pinger(const Pinger&) = delete;
    Pinger& operator=(const Pinger&) = delete;

    bool Ok() const { return display_ != nullptr; }

    void Send(long stamp) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_;
        event.xclient.message_type = protocols_;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(ping_);
        event.xclient.data.l[1] = stamp;
        event.xclient.data.l[2] = static_cast<long>(window_);
        XSendEvent(display_, window_, False, NoEventMask, &event);
        // The connection stays open, so the request could otherwise sit in Xlib's buffer until the
        // next poll and make the answer look slower than it was.
        XFlush(display_);
    }

    // True once the answer to `stamp` has come.
    bool Answered(long stamp) {
        // Takes what has already arrived and never blocks. Other root events and answers to older
        // stamps are dropped on the way.
        while (XPending(display_) > 0) {
            XEvent reply;
            XNextEvent(display_, &reply);
            if (reply.type == ClientMessage && reply.xclient.message_type == protocols_ &&
                static_cast<Atom>(reply.xclient.data.l[0]) == ping_ && reply.xclient.data.l[1] == stamp)
                return true;
        }
        return false;
    }

private:
    Display* display_;
    Window window_;
    Atom protocols_ = 0;
    Atom ping_ = 0;
};

double MillisecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

}  // namespace

bool ProgramSession::WaitForInputHandled(const std::string& window, int timeoutMs) const {
    Pinger pinger(x_.Display(), window);
    if (!pinger.Ok()) return false;
    const long stamp = 0x4B454C;
    // The ping queues up behind input already delivered to the program, which takes its events in
    // order. The click or key must therefore have been sent before this call.
    pinger.Send(stamp);
    return WaitUntil([&] { return pinger.Answered(stamp); }, std::chrono::milliseconds(timeoutMs));
}

std::vector<PingRecord> ProgramSession::PingUntil(const std::string& window,
                                                  const std::function<bool()>& ended, int timeoutMs) const {
    std::vector<PingRecord> records;
    Pinger pinger(x_.Display(), window);
    if (!pinger.Ok()) return records;
    const auto start = SteadyClock::now();
    const auto deadline = start + std::chrono::milliseconds(timeoutMs);
    long stamp = 1;
    pinger.Send(stamp);
    // The record is added when the ping goes out and completed when the answer is seen, so a last
    // record without an answer shows how long the program was silent. If the first answer is seen
    // at 12 ms and the work ends at 300 with no second one, the records are {0, 12} and {12,
    // none}.
    records.push_back({0.0, std::nullopt});
    while (!ended() && SteadyClock::now() < deadline) {
        if (pinger.Answered(stamp)) {
            // An answer sent after the end is not one from during the work: the end is looked at
            // again once the answer is in.
            if (ended()) break;
            records.back().answeredMs = MillisecondsSince(start);
            // Each ping has its own stamp, so an answer to an earlier one cannot complete the new
            // record.
            pinger.Send(++stamp);
            records.push_back({MillisecondsSince(start), std::nullopt});
        }
        // The pause also limits the precision: an answer may be noticed about 5 ms after it came.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return records;
}

// The keys go to the window that has the focus, so the caller must have focused the right one.
void ProgramSession::Key(const std::string& keys) const { x_.Run("xdotool key " + keys); }

std::string ProgramSession::MessageBoxText(const std::string& box) const {
    // Nobody owns the clipboard once the window that took it is gone: an earlier copy cannot be
    // read for this one.
    if (Display* display = XOpenDisplay(x_.Display().c_str())) {
        const Window owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        // X drops a selection's owner together with its window, so destroying it right away leaves
        // the clipboard unowned. Closing the connection makes sure this has reached the server
        // before xdotool copies.
        XSetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False), owner, CurrentTime);
        XDestroyWindow(display, owner);
        XCloseDisplay(display);
    }
    // A click on the text (it lies right of the icon, from the top margin down), all of it
    // selected and copied.
    x_.Run("xdotool windowfocus --sync " + box + " mousemove --window " + box +
           " 100 18 click 1 key ctrl+a ctrl+c");
    std::string text;
    // The copy takes effect some time after the keys are sent; an empty clipboard counts as not
    // copied yet and is read again until the deadline.
    WaitUntil([&] { return !(text = ClipboardText()).empty(); });
    return text;
}

bool ProgramSession::CloseMessageBox(const std::string& box) const {
    x_.Run("xdotool windowfocus --sync " + box + " key Return");
    // The window may stay mapped for a moment after the box has ended.
    return WaitUntil([&] {
        // The box is looked up by its id as text in xdotool's list, so `box` must be in the
        // decimal form that MessageBox returns.
        return x_.Capture("xdotool search --onlyvisible --name '^Kelvane$' 2>/dev/null").find(box) ==
               std::string::npos;
    });
}

std::string ProgramSession::ClipboardText() const {
    Display* display = XOpenDisplay(x_.Display().c_str());
    if (display == nullptr) return {};
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "KELVANE_TEST_CLIPBOARD", False);
    const Window requestor = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    // The clipboard's owner is asked to write its text, converted to UTF-8, into a property of our
    // window and then to send SelectionNotify. The window must exist until the property has been
    // read.
    XConvertSelection(display, clipboard, utf8, property, requestor, CurrentTime);
    XFlush(display);
    std::string text;
    // Kept apart from the text, so that an answer with empty text ends the wait too.
    bool answered = false;
    WaitUntil([&] {
        XEvent event;
        while (XCheckTypedWindowEvent(display, requestor, SelectionNotify, &event)) {
            answered = true;
            // No property in the answer means that nobody owns the clipboard or that its owner
            // cannot supply UTF-8; the result stays "".
            if (event.xselection.property == None) return true;
            Atom type = None;
            int format = 0;
            unsigned long items = 0;
            unsigned long left = 0;
            unsigned char* data = nullptr;
            // The length counts 32-bit units, so up to 4 MiB are read. True removes the property
            // once it has been read to its end.
            if (XGetWindowProperty(display, requestor, property, 0, 1 << 20, True, AnyPropertyType, &type,
                                   &format, &items, &left, &data) == Success &&
                data != nullptr) {
                // Format 8 means the items are single bytes, so their number is the length of the
                // text.
                if (format == 8) text.assign(reinterpret_cast<const char*>(data), items);
                XFree(data);
            }
        }
        return answered;
    });
    XDestroyWindow(display, requestor);
    XCloseDisplay(display);
    return text;
}

imaging::Rgb ProgramSession::RootPixel(int x, int y) const {
    imaging::Rgb colour;
    Display* display = XOpenDisplay(x_.Display().c_str());
    if (display == nullptr) return colour;
    // Windows lying over the root are part of what is read, so choose a point that none covers. It
    // must also be on the screen: otherwise the server reports an error, and Xlib's default
    // handler ends the test process.
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image != nullptr) {
        const unsigned long pixel = XGetPixel(image, 0, 0);
        // Takes the pixel as 8 bits each of red, green and blue from the top down: 0xDC1E1E
        // becomes 220, 30, 30.
        colour = {static_cast<std::uint8_t>((pixel >> 16) & 0xFF),
                  static_cast<std::uint8_t>((pixel >> 8) & 0xFF), static_cast<std::uint8_t>(pixel & 0xFF)};
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return colour;
}

bool ProgramSession::Screenshot(const std::string& pngPath, const std::string& window) const {
    const std::string source = window.empty() ? "root" : window;
    // import picks the image format from the file name, so the path should end in ".png". It
    // stands in single quotes and must not contain one.
    return x_.Run("import -window " + source + " '" + pngPath + "'") == 0;
}

}  // namespace testsupport
