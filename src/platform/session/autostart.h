#pragma once
// Start at login: the user's autostart entry, $XDG_CONFIG_HOME/autostart/<application id>.desktop
// (~/.config/autostart/ when XDG_CONFIG_HOME is unset or not absolute), which desktops that follow
// the XDG autostart rules run when the user logs in.

#include <stdexcept>
#include <string>

namespace platform {

// The entry could not be written or removed; the message is Japanese and names the file.
class AutostartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string AutostartEntryPath();

// Writes the entry so that it starts the given executable (an absolute path) with --in-tray: at
// login the program comes up in the notification area without its window. The folder is created
// when missing. Throws AutostartError.
void EnableAutostart(const std::string& executablePath);

// Removes the entry; nothing to do when there is none. Throws AutostartError.
void DisableAutostart();

// The Exec value that runs `path` with no arguments: the path in double quotes, escaped by the
// desktop-entry rules, so that no character of it reaches a shell or a field code. Throws
// AutostartError for a path that a desktop entry cannot carry (control characters, not UTF-8) or
// that common desktops fail to load (a %).
std::string DesktopEntryExec(const std::string& path);

}  // namespace platform
