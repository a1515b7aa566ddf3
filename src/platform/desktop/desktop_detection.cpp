/*
 * Turns session variables into an ordered, duplicate-free list of backend names. DesktopCandidates
 * reads them through the lookup it is given, so a caller can supply an environment other than the
 * process's. It sends each desktop name through BackendForDesktopName and then adds the
 * display-based fallbacks. BackendForDesktopProgram is a separate way in, from a program's name
 * instead of the environment.
 */
#include "platform/desktop/desktop_detection.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace platform {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for the negative values a plain
// char can hold for non-ASCII bytes.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A variable that is set but empty counts as unset.
bool Set(const EnvironmentLookup& environment, const char* name) {
    const std::optional<std::string> value = environment(name);
    return value && !value->empty();
}

// A repeated name keeps its first, better place in the list.
void AddOnce(std::vector<std::string>& candidates, const std::string& name) {
    if (std::find(candidates.begin(), candidates.end(), name) == candidates.end()) candidates.push_back(name);
}

}  // namespace

std::optional<std::string> ProcessEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> BackendForDesktopName(const std::string& desktopName) {
    // Desktops built on GNOME's settings keep their wallpaper in GNOME's background schema.
    struct Entry {
        const char* desktop;
        const char* backend;
    };
    static constexpr Entry kDesktops[] = {
        {"kde", "kde"},
        {"plasma", "kde"},
        {"xfce", "xfce"},
        {"x-cinnamon", "cinnamon"},
        {"cinnamon", "cinnamon"},
        {"mate", "mate"},
        {"lxqt", "lxqt"},
        {"lxde", "lxde"},
        {"gnome", "gnome"},
        {"gnome-classic", "gnome"},
        {"gnome-flashback", "gnome"},
        {"unity", "gnome"},
        {"budgie", "gnome"},
        {"pantheon", "gnome"},
        {"sway", "wlroots"},
        {"hyprland", "wlroots"},
        {"river", "wlroots"},
        {"labwc", "wlroots"},
        {"wayfire", "wlroots"},
        {"wlroots", "wlroots"},
    };
    const std::string name = Lower(desktopName);
    for (const Entry& entry : kDesktops) {
        if (name == entry.desktop) return std::string(entry.backend);
    }
    return std::nullopt;
}

std::optional<std::string> BackendForDesktopProgram(const std::string& program) {
    struct Entry {
        const char* program;
        const char* backend;
    };
    static constexpr Entry kPrograms[] = {
        {"xfdesktop", "xfce"}, {"plasmashell", "kde"},       {"pcmanfm-qt", "lxqt"}, {"pcmanfm", "lxde"},
        {"caja", "mate"},      {"nemo-desktop", "cinnamon"}, {"nautilus", "gnome"},
    };
    const std::string name = Lower(program);
    // Whole names are compared, since "pcmanfm" is also the start of "pcmanfm-qt", which belongs
    // to another backend.
    for (const Entry& entry : kPrograms) {
        if (name == entry.program) return std::string(entry.backend);
    }
    return std::nullopt;
}

std::vector<std::string> DesktopCandidates(const EnvironmentLookup& environment) {
    // The override is returned alone, without a check against the tables above and without a look
    // at the other session variables.
    if (Set(environment, "KELVANE_DESKTOP")) return {Lower(*environment("KELVANE_DESKTOP"))};
    std::vector<std::string> candidates;
    // An unset variable gives an empty stream and so no entries. With "ubuntu:GNOME", "ubuntu" has
    // no row and is skipped, and "GNOME" gives "gnome"; if WAYLAND_DISPLAY and DISPLAY are set
    // too, the result is gnome, wlroots, x11.
    std::istringstream desktops(environment("XDG_CURRENT_DESKTOP").value_or(""));
    for (std::string entry; std::getline(desktops, entry, ':');) {
        if (std::optional<std::string> backend = BackendForDesktopName(entry)) AddOnce(candidates, *backend);
    }
    // WAYLAND_DISPLAY is set under other Wayland compositors as well, so this is only a fallback
    // behind the named desktops. X11 comes last because Wayland sessions often set DISPLAY for
    // XWayland.
    if (Set(environment, "SWAYSOCK") || Set(environment, "WAYLAND_DISPLAY")) AddOnce(candidates, "wlroots");
    if (Set(environment, "DISPLAY")) AddOnce(candidates, "x11");
    return candidates;
}

}  // namespace platform
