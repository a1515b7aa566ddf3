/*
 * Starts a session bus and a headless sway as child processes and learns from their output or
 * files how to reach them. Both classes finish that work in the constructor and stop their child
 * in the destructor. Failure throws nothing here: it shows as an empty address or socket string.
 * SwaySession launches through SpawnProcess, while PrivateBus forks by itself because it must hand
 * the daemon a pipe.
 */
#include "support/desktop_components.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/file_text.h"
#include "support/poll.h"
#include "support/x_session.h"

namespace testsupport {
namespace {

std::string FindIn(const std::string& folder, const std::string& prefix, const std::string& suffix) {
    std::error_code error;
    // With the error code passed in, a folder that cannot be opened gives an empty loop and so the
    // "" result.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The size check comes first because the subtraction below would wrap around for a name
        // shorter than the suffix.
        if (name.rfind(prefix, 0) == 0 && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return entry.path().string();
    }
    return "";
}

}  // namespace

// The process id only proves that the fork worked: a failed chdir or exec shows up later, as the
// child's exit status 127.
pid_t SpawnProcess(const std::vector<std::string>& argv, const std::string& logFile,
                   const std::string& folder) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(127);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that crashes takes its components with it
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = logFile.empty() ? ::open("/dev/null", O_WRONLY)
                                        : ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        // execvp wants mutable pointers ended by a null one. They point into argv's strings, which
        // live until the exec replaces the process.
        std::vector<char*> args;
        for (const std::string& argument : argv) args.push_back(const_cast<char*>(argument.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    // A failed fork gives -1, which becomes 0 here, so callers need only test for > 0.
    return pid > 0 ? pid : 0;
}

std::string CommandOutput(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

PrivateBus::PrivateBus() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    daemon_ = ::fork();
    if (daemon_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::close(fds[0]);
        // The write end stays open across the exec, so its number can go on the command line:
        // descriptor 4 gives --print-address=4.
        const std::string addressFd = "--print-address=" + std::to_string(fds[1]);
        ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", addressFd.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    char buffer[512];
    ssize_t n = 0;
    // The address may come in pieces, so reading goes on to the newline. If the daemon exits
    // first, the read returns 0 and ends the loop, which works only because the parent has closed
    // its own write end.
    while (daemon_ > 0 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
        address_.append(buffer, static_cast<std::size_t>(n));
        if (address_.find('\n') != std::string::npos) break;
    }
    ::close(fds[0]);
    if (!address_.empty()) address_.erase(address_.find_last_not_of('\n') + 1);
}

PrivateBus::~PrivateBus() {
    // daemon_ is 0 after a failed pipe and -1 after a failed fork; neither is a child to stop.
    if (daemon_ > 0) StopProcess(daemon_);
}

SwaySession::SwaySession(const std::string& runtimeFolder, int width, int height, bool bar)
    : SwaySession(runtimeFolder,
                  "output HEADLESS-1 resolution " + std::to_string(width) + "x" + std::to_string(height) +
                      " position 0,0\n",
                  1, bar) {}

// The count of 2 must match the output lines, since it becomes WLR_HEADLESS_OUTPUTS. make_unique
// cannot reach the private constructor, hence the plain new.
std::unique_ptr<SwaySession> SwaySession::TwoMonitors(const std::string& runtimeFolder) {
    // The headless backend cannot make a portrait output: the second one is turned.
    return std::unique_ptr<SwaySession>(
        new SwaySession(runtimeFolder,
                        "output HEADLESS-1 resolution 1024x768 position 0 0\n"
                        "output HEADLESS-2 resolution 1024x768 position 1024 0 "
                        "transform 90\n",
                        2, false));
}

SwaySession::SwaySession(const std::string& runtimeFolder, const std::string& outputs, int outputCount,
                         bool bar)
    : runtimeFolder_(runtimeFolder) {
    std::filesystem::create_directories(runtimeFolder_);
    ::chmod(runtimeFolder_.c_str(), 0700);
    const std::string config = runtimeFolder_ + "/sway.conf";
    std::ofstream(config) << outputs << "default_border none\n";
    // Appending keeps the output lines; the temporary stream above has already closed the file.
    if (bar)
        std::ofstream(config, std::ios::app) << "bar {\n  position top\n  tray_output *\n  status_command "
                                                "while :; do echo; sleep 60; done\n}\n";
    ::setenv("XDG_RUNTIME_DIR", runtimeFolder_.c_str(), 1);
    ::setenv("WLR_BACKENDS", "headless", 1);
    ::setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
    ::setenv("WLR_RENDERER", "pixman", 1);
    ::setenv("WLR_HEADLESS_OUTPUTS", std::to_string(outputCount).c_str(), 1);
    std::vector<std::string> argv = {"sway", "-c", config};
    // unshare replaces itself with sway, so sway_ is still the process to stop.
    if (::getuid() == 0) argv.insert(argv.begin(), {"unshare", "--user"});
    sway_ = SpawnProcess(argv, runtimeFolder_ + "/sway.log", runtimeFolder_);
    if (sway_ > 0) {
        // The predicate stores each search result in socket_, so a wait that runs out leaves it
        // empty and Ok() false.
        WaitUntil([&] { return !(socket_ = FindIn(runtimeFolder_, "sway-ipc.", ".sock")).empty(); });
    }
    const std::string wayland = FindIn(runtimeFolder_, "wayland-", ".lock");
    if (wayland.empty()) {
        // A socket without a display is no usable session, so clearing it makes Ok() false.
        socket_.clear();
        return;
    }
    const std::string name = std::filesystem::path(wayland).filename().string();
    // Drops the five characters of ".lock": "wayland-1.lock" becomes "wayland-1".
    display_ = name.substr(0, name.size() - 5);
}

SwaySession::~SwaySession() {
    if (sway_ > 0) StopProcess(sway_);
}

std::string SwaySession::Log() const { return ReadText(runtimeFolder_ + "/sway.log"); }

bool SwaySession::Screenshot(const std::string& pngPath) const {
    // The variables are set for grim alone, so the test's own WAYLAND_DISPLAY does not matter.
    const std::string command = "XDG_RUNTIME_DIR='" + runtimeFolder_ + "' WAYLAND_DISPLAY='" + display_ +
                                "' grim '" + pngPath + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

}  // namespace testsupport
