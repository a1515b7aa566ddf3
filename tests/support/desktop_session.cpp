/*
 * Builds an isolated desktop for a test and tears it down again. The constructor prepares a
 * private home and environment first, then the display, then the session bus, because each later
 * step inherits the environment the earlier ones set. Programs are forked with their output in one
 * log, and their process ids are kept for stopping. Processes the bus starts by itself are not in
 * that list, so the destructor finds them in /proc by the marker in their environment. The waiting
 * methods poll shell commands until one succeeds.
 */
#include "support/desktop_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace testsupport {
namespace {

constexpr const char* kMarkerName = "KELVANE_TEST_DESKTOP_SESSION";

// /proc/PID/environ holds NAME=value entries separated by NUL bytes. The whole entry must match,
// so a marker that is only the beginning of a longer one does not count. A process that has ended
// or may not be read gives an empty text and so false.
bool CarriesMarker(pid_t pid, const std::string& entry) {
    std::ifstream environ("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(environ)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        if (text.compare(start, end - start, entry) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Every process that carries the marker: ours and those the bus started for us.
std::vector<pid_t> MarkedProcesses(const std::string& entry) {
    std::vector<pid_t> pids;
    DIR* proc = ::opendir("/proc");
    if (!proc) return pids;
    while (dirent* item = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(item->d_name, &end, 10);
        // Names such as "self" leave `end` on a letter and are skipped; "4242" leaves it on the
        // final NUL. This process is left out because the destructor sends signals to the whole
        // list.
        if (*end != '\0' || pid <= 0 || pid == ::getpid()) continue;
        if (CarriesMarker(static_cast<pid_t>(pid), entry)) pids.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    return pids;
}

// Inside single quotes the shell takes everything literally except the quote itself, so that one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Sets the session's folders and marker in this process's environment before anything reads them:
// the bus and the services it starts take this environment.
bool PrepareHome(const std::string& home, const std::string& marker) {
    // With an empty home the folders below would land in the root of the file system.
    if (home.empty()) return false;
    for (const char* folder : {"/.config", "/.cache", "/.local/share", "/runtime"})
        std::filesystem::create_directories(home + folder);
    std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    ::setenv("GIO_USE_VFS", "local", 1);
    ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
    ::setenv(kMarkerName, marker.substr(std::string(kMarkerName).size() + 1).c_str(), 1);
    ::unsetenv("SESSION_MANAGER");
    ::unsetenv("WAYLAND_DISPLAY");
    return true;
}

}  // namespace

// The members are initialised in the order the class declares them, and this relies on it: the
// marker needs the folder's path, and the environment must be complete before x_ starts. An early
// return leaves busAddress_ empty, so Ok() is false.
DesktopSession::DesktopSession(XSession::Options options)
    : marker_(std::string(kMarkerName) + "=" + std::to_string(::getpid()) + "-" + home_.Path()),
      prepared_(PrepareHome(home_.Path(), marker_)),
      x_(options) {
    if (!prepared_) return;
    if (!x_.Ok()) return;
    ::setenv("DISPLAY", x_.Display().c_str(), 1);

    int fds[2];
    // The bus writes its address into this pipe. Both ends survive the exec, so the child can name
    // its end by number.
    if (::pipe(fds) != 0) return;
    bus_ = ::fork();
    if (bus_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::close(fds[0]);
        const std::string addressFd = "--print-address=" + std::to_string(fds[1]);
        ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", addressFd.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    char buffer[512];
    std::string address;
    ssize_t n = 0;
    // The address can arrive in pieces, so reading goes on to the newline. If the bus cannot
    // start, its end of the pipe closes and read returns 0; that works only because the parent
    // closed its own write end above.
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
        address.append(buffer, static_cast<std::size_t>(n));
        if (address.find('\n') != std::string::npos) break;
    }
    ::close(fds[0]);
    if (address.find('\n') == std::string::npos) return;
    busAddress_ = address.substr(0, address.find('\n'));
    ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress_.c_str(), 1);
}

DesktopSession::~DesktopSession() {
    // stop the programs before the bus they may be using.
    for (pid_t pid : started_) StopProcess(pid);
    StopProcess(bus_);
    // What the bus started on demand outlives it; it carries our marker.
    for (pid_t pid : MarkedProcesses(marker_)) ::kill(pid, SIGTERM);
    // Up to 200 ms to end by themselves, then they are killed.
    for (int wait = 0; wait < 20 && !MarkedProcesses(marker_).empty(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (pid_t pid : MarkedProcesses(marker_)) ::kill(pid, SIGKILL);
}

// Returns the child's id, or -1 when fork fails. A program that cannot be executed still gives an
// id: its child ends with 127, and Runs then says false. argv needs at least the program's name.
pid_t DesktopSession::Start(const std::vector<std::string>& argv) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Appending lets several programs share the log without overwriting one another's lines.
        const int log = ::open(LogFile().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(log, STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    if (pid > 0) started_.push_back(pid);
    return pid;
}

void DesktopSession::Stop(pid_t program) {
    const auto it = std::find(started_.begin(), started_.end(), program);
    if (it == started_.end()) return;
    // Forgotten before it is stopped, so the destructor does not signal an id the system may have
    // given to another process.
    started_.erase(it);
    StopProcess(program);
}

bool DesktopSession::Runs(pid_t program) {
    // waitid succeeds with si_pid 0 while the child has not ended. For an id that is no child of
    // ours, or one already reaped, it fails and the answer is false.
    siginfo_t info{};
    // WNOWAIT: an ended program stays to be reaped by Stop or the session's end.
    return program > 0 &&
           ::waitid(P_PID, static_cast<id_t>(program), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

bool DesktopSession::WaitFor(const std::string& command, int timeoutMs) const {
    // The inner sh makes the redirection cover the whole command; for "a; b" it would otherwise
    // silence only b.
    return WaitUntil([&] { return Run("sh -c " + ShellQuoted(command) + " >/dev/null 2>&1") == 0; },
                     std::chrono::milliseconds(timeoutMs), std::chrono::milliseconds(100));
}

bool DesktopSession::WaitForWindow(const std::string& program, int timeoutMs) const {
    // xwininfo prints the class in double quotes, so searching for the name with its quotes does
    // not match a longer name. The first column is the window's id.
    const std::string windows = "xwininfo -root -children | grep -F '\"" + program + "\"' | awk '{print $1}'";
    // The last exit 1 matters: a loop over an empty list succeeds, and the wait would end before a
    // window exists.
    return WaitFor(
        "for w in $(" + windows + "); do xwininfo -id $w | grep -q IsViewable && exit 0; done; exit 1",
        timeoutMs);
}

void DesktopSession::Require(bool condition, const std::string& what) {
    if (condition) return;
    std::fprintf(stderr, "test session: %s\n", what.c_str());
    std::exit(1);
}

}  // namespace testsupport
