// Choosing the desktop backend for this session.

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/desktop_service.h"
#include "platform/gnome/gnome_desktop.h"
#include "platform/memory/memory_desktop.h"
#include "platform/x11/x11_root_desktop.h"

namespace platform {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// XDG_CURRENT_DESKTOP is a colon-separated list such as "ubuntu:GNOME" or "GNOME-Flashback:GNOME".
bool SessionIsGnome() {
    std::string desktops = Environment("XDG_CURRENT_DESKTOP");
    std::transform(desktops.begin(), desktops.end(), desktops.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return desktops.find("gnome") != std::string::npos;
}

}  // namespace

std::unique_ptr<DesktopService> CreateDesktopService() {
    const std::string forced = Environment("KELVANE_DESKTOP");
    if (forced == "x11") return std::make_unique<X11RootDesktop>();
    if (forced == "gnome") return std::make_unique<GnomeDesktop>();
    if (forced == "memory") return std::make_unique<MemoryDesktop>();
    if (!forced.empty()) {
        throw DesktopUnavailable("KELVANE_DESKTOP の値「" + forced +
                                 "」は使えません（x11, gnome, memory のいずれか）");
    }
    if (SessionIsGnome() && GnomeDesktop::SchemaInstalled()) return std::make_unique<GnomeDesktop>();
    if (!Environment("DISPLAY").empty()) {
        try {
            return std::make_unique<X11RootDesktop>();
        } catch (const DesktopUnavailable&) {
            // The display named cannot be reached; no desktop to draw on.
        }
    }
    return std::make_unique<MemoryDesktop>();
}

}  // namespace platform
