#pragma once
// A private X display for tests: Xvfb on a display number the server picks itself (-displayfd),
// started with -noreset (so xset settings survive the last client), optionally with a trayer
// tray host; or, for two monitors, Xorg with the dummy driver (dummy_xorg.h). Everything is
// stopped when the session is destroyed.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class DummyXorg;

class XSession {
public:
    struct Options {
        int width = 1024;
        int height = 768;
        bool trayHost = false;  // start trayer and wait until it owns the tray selection
        // Xorg's two monitors of dummy_xorg.h instead of Xvfb (width and height are theirs then).
        bool twoMonitors = false;
    };

    XSession();
    explicit XSession(Options options);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // ":N" of the private display; empty when Xvfb could not be started.
    const std::string& Display() const { return display_; }
    bool Ok() const { return !display_.empty(); }
    // Why the display is not there, where a test skips rather than fails (no Xorg here).
    const std::string& Reason() const { return reason_; }
    // The two monitors' server, with twoMonitors; nothing otherwise.
    const DummyXorg* TwoMonitors() const { return dummy_.get(); }

    // Starts or stops the tray host; StartTrayHost returns once it owns _NET_SYSTEM_TRAY_S0.
    bool StartTrayHost();
    void StopTrayHost();

    // Starts a window manager ("icewm", "openbox"); true once it has announced itself on the root
    // window (_NET_SUPPORTING_WM_CHECK). It ends with the session.
    bool StartWindowManager(const std::string& program);

    // Ends the X server under its clients, as a crashed or stopped session does.
    void StopServer();

    // Runs a shell command with DISPLAY set to this session; returns its exit status.
    int Run(const std::string& command) const;
    // The same, returning what it printed on standard output.
    std::string Capture(const std::string& command) const;

private:
    pid_t Spawn(const std::vector<std::string>& argv) const;
    bool WaitForTraySelection(int timeoutMs) const;

    std::string display_;
    std::string reason_;
    std::unique_ptr<DummyXorg> dummy_;
    pid_t xvfb_ = 0;
    pid_t trayer_ = 0;
    pid_t windowManager_ = 0;
};

// Stops a child process: SIGTERM, then SIGKILL after a grace period; reaps it.
void StopProcess(pid_t pid);

}  // namespace testsupport
