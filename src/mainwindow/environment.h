#pragma once
// Everything the main window takes from outside. main() makes the real one; tests make one with
// fakes (MemoryDesktop, a recording notification area and message sink, a fixed screen and list of
// monitors, a temporary program folder, a controllable clock and random source).

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "imaging/geometry/screen_geometry.h"
#include "platform/desktop/monitors.h"
#include "platform/session/program_paths.h"

namespace platform {
class DesktopService;
class MessageSink;
}  // namespace platform
namespace components {
class NotificationArea;
}  // namespace components

namespace mainwindow {

// The time of day; tests move it by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point Now() const = 0;
};

// The pseudo-random generator: seeded anew before every draw, draws uniformly from 0 ... n-1.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void Seed(std::uint32_t seed) = 0;
    virtual int Draw(int n) = 0;
};

struct Environment {
    platform::DesktopService& desktop;
    components::NotificationArea& notificationArea;
    platform::MessageSink& messages;
    Clock& clock;
    RandomSource& random;
    platform::ProgramPaths paths;
    std::string windowsDirectory;                           // FWinDir's source, no trailing "/"
    std::function<imaging::Size()> screenSize;              // the primary screen, read at each use
    std::function<void(const std::string&)> openWithShell;  // opens a file with its associated program
    // Every monitor, the primary one first, read at each use; an empty function (or list) is one
    // monitor of screenSize().
    std::function<platform::MonitorList()> monitors;
    // Registers the listener of a change of the monitors (once they have settled); may be empty.
    std::function<void(std::function<void()>)> watchMonitors;
};

}  // namespace mainwindow
