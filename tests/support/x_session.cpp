/*
 * Runs a private X server and the clients of a test as child processes, and ends them again. The
 * constructor either takes a two-monitor display from DummyXorg or forks Xvfb and learns its
 * display number through a pipe; an empty display_ marks a session that failed. The tray host, the
 * window manager and shell commands all get display_ as DISPLAY, so the server has to be up first.
 * A successful fork does not prove that a program runs, so the start methods then wait for a sign
 * on the display itself.
 */
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support/dummy_xorg.h"
#include "support/poll.h"

// Xlib last: its macros (None) would break the headers above.
#include <X11/Xlib.h>

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// Reads the display number that Xvfb writes to -displayfd once it accepts connections.
std::string ReadDisplayNumber(int fd, int timeoutMs) {
    std::string number;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        // Waiting in slices of 100 ms lets the deadline be checked even when the server writes
        // nothing.
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char c = 0;
        const ssize_t n = read(fd, &c, 1);
        // End of file: the server has gone without finishing its line. Digits without their
        // newline are dropped, as "1" might be the start of "12".
        if (n <= 0) break;
        if (c == '\n') return number;
        number += c;
    }
    return {};
}

// A test that crashes never runs its destructors: the servers it started end with it.
void DieWithParent() { prctl(PR_SET_PDEATHSIG, SIGTERM); }

}  // namespace

void StopProcess(pid_t pid) {
    // Covers a process never started (0) and a failed fork (-1); kill() would take these as the
    // caller's process group and as every process it may signal.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    // 50 tries, 20 ms apart: about a second to end by itself before SIGKILL.
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

XSession::XSession() : XSession(Options{}) {}

XSession::XSession(Options options) {
    if (options.twoMonitors) {
        dummy_ = std::make_unique<DummyXorg>();
        display_ = dummy_->Display();
        reason_ = dummy_->Reason();
        if (Ok() && options.trayHost && !StartTrayHost()) display_.clear();
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string geometry = std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
    xvfb_ = fork();
    if (xvfb_ == 0) {
        DieWithParent();
        close(fds[0]);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        // pipe() sets no close-on-exec flag, so this end stays open in Xvfb under the same number.
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", geometry.c_str(), "-noreset",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        // _exit() leaves the exit handlers and unflushed output copied from the test program
        // alone.
        _exit(127);
    }
    // Without this the parent would itself hold the pipe open, and a server that dies early would
    // show as a timeout of 20 seconds, not as end of file.
    close(fds[1]);
    const std::string number = xvfb_ > 0 ? ReadDisplayNumber(fds[0], 20000) : std::string();
    close(fds[0]);
    if (number.empty()) {
        StopProcess(xvfb_);
        xvfb_ = 0;
        return;
    }
    display_ = ":" + number;
    if (options.trayHost && !StartTrayHost()) {
        StopProcess(xvfb_);
        xvfb_ = 0;
        display_.clear();
    }
}

XSession::~XSession() {
    StopTrayHost();
    StopProcess(windowManager_);
    StopServer();
}

void XSession::StopServer() {
    // Zeroing the pid makes a second call, such as the destructor's, harmless to a process that
    // has since been given that number. display_ stays set, so Ok() remains true after the server
    // has gone.
    if (xvfb_ > 0) StopProcess(xvfb_);
    xvfb_ = 0;
    dummy_.reset();
}

pid_t XSession::Spawn(const std::vector<std::string>& argv) const {
    const pid_t pid = fork();
    if (pid == 0) {
        DieWithParent();
        setenv("DISPLAY", display_.c_str(), 1);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        std::vector<char*> args;
        // The pointers borrow from argv, which lasts until execvp() replaces the process.
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

bool XSession::StartTrayHost() {
    if (trayer_ > 0) return true;
    trayer_ = Spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                     "32", "--transparent", "false", "--SetDockType", "true"});
    if (trayer_ <= 0 || !WaitForTraySelection(kComponentDeadlineMs)) {
        StopTrayHost();
        return false;
    }
    return true;
}

void XSession::StopTrayHost() {
    StopProcess(trayer_);
    trayer_ = 0;
}

bool XSession::StartWindowManager(const std::string& program) {
    windowManager_ = Spawn({program});
    if (windowManager_ <= 0) return false;
    return WaitUntil([&] {
        return Capture("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
               std::string::npos;
    });
}

bool XSession::WaitForTraySelection(int timeoutMs) const {
    ::Display* dpy = XOpenDisplay(display_.c_str());
    if (!dpy) return false;
    // False creates the atom when no client has yet, so the wait can begin before trayer has
    // connected.
    const Atom selection = XInternAtom(dpy, "_NET_SYSTEM_TRAY_S0", False);
    const bool owned = WaitUntil([&] { return XGetSelectionOwner(dpy, selection) != None; },
                                 std::chrono::milliseconds(timeoutMs));
    XCloseDisplay(dpy);
    return owned;
}

int XSession::Run(const std::string& command) const {
    const std::string full = "export DISPLAY=" + display_ + "; " + command;
    const int status = std::system(full.c_str());
    // -1 stands for a shell that did not exit normally, for example one ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string XSession::Capture(const std::string& command) const {
    const std::string full = "export DISPLAY=" + display_ + "; " + command;
    std::string out;
    if (FILE* pipe = popen(full.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        size_t n = 0;
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
        // The exit status is dropped: a command that fails and one that prints nothing both give
        // an empty text.
        pclose(pipe);
    }
    return out;
}

}  // namespace testsupport
