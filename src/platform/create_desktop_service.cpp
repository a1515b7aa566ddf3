// Choosing the desktop backend for this session.

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/desktop_backends.h"
#include "platform/desktop_service.h"

namespace platform {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Which backend serves a desktop named in XDG_CURRENT_DESKTOP (compared without case).
struct SessionDesktop {
    const char* desktop;
    const char* backend;
};
constexpr SessionDesktop kSessionDesktops[] = {
    {"gnome", "gnome"},         {"kde", "kde"},           {"xfce", "xfce"},
    {"x-cinnamon", "cinnamon"}, {"cinnamon", "cinnamon"}, {"mate", "mate"},
};

// The backend for the session's desktop: XDG_CURRENT_DESKTOP is a colon-separated list such as
// "ubuntu:GNOME" or "X-Cinnamon"; the first entry with a backend wins. Nothing when none has one.
const char* SessionBackend() {
    std::string desktops = Environment("XDG_CURRENT_DESKTOP");
    std::transform(desktops.begin(), desktops.end(), desktops.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t start = 0;
    while (start <= desktops.size()) {
        std::size_t end = desktops.find(':', start);
        if (end == std::string::npos) end = desktops.size();
        const std::string entry = desktops.substr(start, end - start);
        for (const SessionDesktop& known : kSessionDesktops) {
            if (entry == known.desktop) return known.backend;
        }
        start = end + 1;
    }
    return nullptr;
}

std::string BuiltNames() {
    std::string names;
    for (const DesktopBackend& backend : BuiltDesktopBackends()) {
        names += names.empty() ? "" : ", ";
        names += backend.name;
    }
    return names;
}

// The backend when this build has it and it can run in this session.
std::unique_ptr<DesktopService> OpenIfPossible(const char* name) {
    const DesktopBackend* backend = FindDesktopBackend(name);
    if (!backend) return nullptr;
    try {
        return backend->create();
    } catch (const DesktopUnavailable&) {
        return nullptr;
    }
}

}  // namespace

std::unique_ptr<DesktopService> CreateDesktopService() {
    const std::string forced = Environment("KELVANE_DESKTOP");
    if (!forced.empty()) {
        if (const DesktopBackend* backend = FindDesktopBackend(forced)) return backend->create();
        throw DesktopUnavailable("KELVANE_DESKTOP の値「" + forced + "」は使えません（" + BuiltNames() +
                                 " のいずれか）");
    }
    if (const char* backend = SessionBackend()) {
        if (std::unique_ptr<DesktopService> desktop = OpenIfPossible(backend)) return desktop;
    }
    if (!Environment("DISPLAY").empty()) {
        // An unreachable display leaves no desktop to draw on.
        if (std::unique_ptr<DesktopService> x11 = OpenIfPossible("x11")) return x11;
    }
    return FindDesktopBackend("memory")->create();
}

}  // namespace platform
