#pragma once
// GNOME Shell, the real one, headless: a Wayland compositor on a virtual monitor with its own
// session bus and an empty system bus (the shell ends at once without one), its settings in dconf
// under a private HOME and XDG folders (set in this process's environment, so that programs the
// test starts afterwards share them). With the tray extension Debian ships, the shell is a
// StatusNotifierItem watcher and host. Everything it started is stopped with it.

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class GnomeShellSession {
public:
    GnomeShellSession(const std::string& folder, int width, int height, bool trayExtension);
    // With a virtual monitor of each size, laid out by the shell from left to right, the first
    // one primary.
    GnomeShellSession(const std::string& folder, const std::vector<std::pair<int, int>>& monitors,
                      bool trayExtension);
    ~GnomeShellSession();
    GnomeShellSession(const GnomeShellSession&) = delete;
    GnomeShellSession& operator=(const GnomeShellSession&) = delete;

    // True once the shell runs, its start-up and overview are over, and clients can connect.
    bool Ok() const { return ready_; }
    const std::string& WaylandDisplay() const { return display_; }
    // Runs JavaScript inside the shell; its result as JSON, nothing when it failed.
    std::optional<std::string> Eval(const std::string& script) const;
    // A screenshot of the whole screen as PNG, through the shell.
    bool Screenshot(const std::string& pngPath) const;
    // Moves a pointer of the shell's own (a virtual device) to x, y, and clicks there when asked.
    bool Pointer(int x, int y, bool click) const;

private:
    std::string folder_;
    std::string runtime_;
    std::string display_;
    pid_t systemBus_ = 0;
    pid_t sessionBus_ = 0;
    pid_t shell_ = 0;
    bool ready_ = false;
};

}  // namespace testsupport
