#pragma once
// The monitors as the window system shows them to Qt: each screen's name and rectangle in device
// pixels, the primary one first, and a watcher that says when they have changed (a monitor added,
// removed, moved, rotated, resized, or another made primary). Needs the QGuiApplication.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/monitors.h"

namespace platform {

// One screen as Qt gives it: its rectangle in device-independent pixels and its ratio of device
// pixels to those.
struct LogicalScreen {
    std::string name;
    imaging::Rect geometry;
    double devicePixelRatio = 1.0;
    bool primary = false;
};

// The screens in device pixels: each size times its ratio, and each origin such that screens that
// touch still touch (Qt keeps a screen's corner where the window system has it and scales only its
// size on X11, while a Wayland compositor's positions are logical ones: a screen that meets
// another's right or bottom edge in either reading starts where that one ends in device pixels).
// In the order of MonitorList.
MonitorList DeviceMonitors(const std::vector<LogicalScreen>& screens);

// Qt's screens now, through DeviceMonitors; empty without screens.
MonitorList ScreenMonitors();

// Calls its listener once the screens have settled after a change: the changes that come within
// `settle` of each other (one plug brings several) make one call, and only when ScreenMonitors()
// then differs from what it was at the previous call (or at the start).
class ScreenMonitorWatcher {
public:
    explicit ScreenMonitorWatcher(std::chrono::milliseconds settle = std::chrono::milliseconds(200));
    ~ScreenMonitorWatcher();
    ScreenMonitorWatcher(const ScreenMonitorWatcher&) = delete;
    ScreenMonitorWatcher& operator=(const ScreenMonitorWatcher&) = delete;

    // Adds a listener; each one is called on the user-interface thread.
    void Subscribe(std::function<void()> listener);

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

}  // namespace platform
