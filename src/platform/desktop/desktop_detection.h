#pragma once
// Which desktop backend serves this session, from the environment alone: KELVANE_DESKTOP when
// set, else every entry of XDG_CURRENT_DESKTOP, then a wlroots compositor's sockets, then an X
// display. Names are the backends' own (kde, xfce, cinnamon, mate, lxqt, lxde, gnome, wlroots,
// x11, memory); choosing among them and building one is the factory's work.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Looks an environment variable up; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The process environment.
std::optional<std::string> ProcessEnvironment(const char* name);

// The backend that serves a desktop named in XDG_CURRENT_DESKTOP (any case); nothing for a desktop
// without a backend of its own.
std::optional<std::string> BackendForDesktopName(const std::string& desktopName);

// The backend that serves the desktop whose program (its window class, as a desktop window of
// X11 names it) is `program`: xfdesktop, plasmashell, pcmanfm-qt, pcmanfm, caja, nemo-desktop…;
// nothing for a program without a backend of ours.
std::optional<std::string> BackendForDesktopProgram(const std::string& program);

// The backends to try, best first. KELVANE_DESKTOP, when set and not empty, is the only one
// (lower-cased; the factory refuses a name it does not know). An empty list means that nothing in
// the session lets the wallpaper be changed.
std::vector<std::string> DesktopCandidates(const EnvironmentLookup& environment = ProcessEnvironment);

}  // namespace platform
