#pragma once
// Real desktop components for the backend tests, each started by the test in a session of its
// own and stopped with it: a private session bus, a headless sway, any helper program.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// Starts `argv` with the test's environment in `folder` ("" keeps the test's), its output going to
// `logFile` ("" drops it); the child ends with the test. Returns its process id, or 0.
pid_t SpawnProcess(const std::vector<std::string>& argv, const std::string& logFile = "",
                   const std::string& folder = "");

// Runs a shell command with the test's environment; what it printed on standard output.
std::string CommandOutput(const std::string& command);

// A dbus-daemon of the test's own; Address() is empty when it could not start.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    const std::string& Address() const { return address_; }

private:
    pid_t daemon_ = 0;
    std::string address_;
};

// sway with the headless backend and the software renderer, one output of width x height and no
// background of its own, working in its runtime folder `runtimeFolder` (created, for the user
// alone). As root it runs in a user namespace of its own, since it refuses to run as root.
// With `bar`, swaybar runs at the top: a StatusNotifierItem watcher and host on the session bus
// that the test's environment names. TwoMonitors() makes the two monitors of dummy_xorg.h instead:
// HEADLESS-1 1024 x 768 at 0,0 and HEADLESS-2 turned into 768 x 1024 at 1024,0.
class SwaySession {
public:
    SwaySession(const std::string& runtimeFolder, int width, int height, bool bar = false);
    static std::unique_ptr<SwaySession> TwoMonitors(const std::string& runtimeFolder);
    ~SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    bool Ok() const { return !socket_.empty(); }
    const std::string& Socket() const { return socket_; }           // SWAYSOCK
    const std::string& WaylandDisplay() const { return display_; }  // WAYLAND_DISPLAY
    // A grim screenshot of the whole output as PNG; false when grim failed.
    bool Screenshot(const std::string& pngPath) const;
    // What sway and swaybar have logged so far.
    std::string Log() const;

private:
    SwaySession(const std::string& runtimeFolder, const std::string& outputs, int outputCount, bool bar);

    std::string runtimeFolder_;
    pid_t sway_ = 0;
    std::string socket_;
    std::string display_;
};

}  // namespace testsupport
