/*
 * Checks which backend CreateDesktopService picks for a given environment. The test first cuts the
 * process off from the real session's settings, bus and sockets, then each table row sets four
 * variables and Chosen reduces the outcome to one enum value. In the table a forced backend that
 * cannot be had is refused with an exception, while detection that finds nothing still yields a
 * service, the unserved one.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/desktop/desktop_service.h"
#include "platform/desktop/gsettings/gsettings_desktop.h"
#include "platform/desktop/memory/memory_desktop.h"
#include "platform/desktop/unserved/unserved_desktop.h"
#include "platform/desktop/x11/x11_root_desktop.h"
#include "support/core_application.h"
#include "support/scoped_env.h"
#include "support/temporary_folder.h"
#include "support/x_session.h"

namespace {

using testsupport::ScopedEnv;

// Unserved is a service object that was returned; Refused stands for a DesktopUnavailable
// exception.
enum class Backend { Memory, X11, Gnome, Unserved, Refused };

// Tells the backend by its dynamic type, so Gnome means the GSettings backend whatever schema it
// was opened with. The service is destroyed on return, while the row's variables are still in
// place.
Backend Chosen() {
    try {
        std::unique_ptr<platform::DesktopService> service = platform::CreateDesktopService();
        if (dynamic_cast<platform::MemoryDesktop*>(service.get())) return Backend::Memory;
        if (dynamic_cast<platform::X11RootDesktop*>(service.get())) return Backend::X11;
        if (dynamic_cast<platform::GSettingsDesktop*>(service.get())) return Backend::Gnome;
        if (dynamic_cast<platform::UnservedDesktop*>(service.get())) return Backend::Unserved;
    } catch (const platform::DesktopUnavailable&) {
        return Backend::Refused;
    }
    return Backend::Refused;
}

TEST(CreateDesktopService, ForcedOrDetectedFromTheSession) {
    testsupport::CoreApplication();
    testsupport::XSession session;
    ASSERT_TRUE(session.Ok());
    testsupport::TemporaryFolder folder;
    ScopedEnv config("XDG_CONFIG_HOME", folder.Path().c_str());
    // GLib's in-memory backend keeps the GNOME rows away from the user's stored settings.
    ScopedEnv settings("GSETTINGS_BACKEND", "memory");
    // No bus listens here, so a desktop program running in the developer's own session cannot be
    // found through it.
    ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvane-test-bus");
    // A relative Wayland display name is looked up in this folder, so "wayland-9" finds no socket.
    ScopedEnv runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
    ScopedEnv noSway("SWAYSOCK", nullptr);
    const char* display = session.Display().c_str();
    const char* unreachable = ":4711";

    struct Case {
        const char* name;
        const char* forced;       // KELVANE_DESKTOP
        const char* desktop;      // XDG_CURRENT_DESKTOP
        const char* displayName;  // DISPLAY
        Backend expected;
        // Defaults to unset, so that rows without a Wayland display can leave it out.
        const char* wayland = nullptr;  // WAYLAND_DISPLAY
    };
    // The same missing desktop ends differently by row: forced "lxqt" is refused, but a detected
    // LXQt falls back to X11 because the display answers. "ubuntu:GNOME" shows that one entry of
    // the colon-separated list is enough.
    const Case cases[] = {
        {"forced memory", "memory", "GNOME", display, Backend::Memory},
        {"forced x11", "x11", "GNOME", display, Backend::X11},
        {"forced gnome", "gnome", nullptr, display, Backend::Gnome},
        {"forced x11 without a display", "x11", nullptr, unreachable, Backend::Refused},
        {"unknown backend", "windows", nullptr, display, Backend::Refused},
        {"GNOME session", nullptr, "ubuntu:GNOME", display, Backend::Gnome},
        {"GNOME on Wayland", nullptr, "GNOME", nullptr, Backend::Gnome},
        {"other desktop on X", nullptr, "XFCE", display, Backend::X11},
        {"bare X", nullptr, nullptr, display, Backend::X11},
        {"forced lxqt without its desktop", "lxqt", "LXQt", display, Backend::Refused},
        {"forced wlroots without a compositor", "wlroots", nullptr, nullptr, Backend::Refused},
        {"forced by a name in capitals", "X11", nullptr, display, Backend::X11},
        {"LXQt without its desktop running", nullptr, "LXQt", display, Backend::X11},
        {"forced lxde without its desktop", "lxde", "LXDE", display, Backend::Refused},
        {"LXDE without its desktop running", nullptr, "LXDE", display, Backend::X11},
        {"unreachable display", nullptr, nullptr, unreachable, Backend::Unserved},
        {"a Wayland display that is not there", nullptr, "Hyprland", nullptr, Backend::Unserved, "wayland-9"},
        {"nothing at all", nullptr, nullptr, nullptr, Backend::Unserved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null entry stands for an unset variable; all four live for one row, so nothing carries
        // over to the next.
        ScopedEnv forced("KELVANE_DESKTOP", c.forced);
        ScopedEnv desktop("XDG_CURRENT_DESKTOP", c.desktop);
        ScopedEnv displayEnv("DISPLAY", c.displayName);
        ScopedEnv waylandEnv("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(Chosen(), c.expected);
    }
}

}  // namespace
