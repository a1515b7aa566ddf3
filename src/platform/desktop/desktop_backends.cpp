/*
 * Maps backend names to functions that create the matching desktop service. The preprocessor
 * switches decide which entries are compiled in. Nothing is constructed until a caller invokes an
 * entry's create, so listing or looking up names opens no desktop.
 */
#include "platform/desktop/desktop_backends.h"

#include <vector>

#include "platform/desktop/memory/memory_desktop.h"
#ifdef KELVANE_DESKTOP_X11
#include "platform/desktop/x11/x11_root_desktop.h"
#endif
#ifdef KELVANE_DESKTOP_GSETTINGS
#include "platform/desktop/gsettings/gsettings_desktop.h"
#endif
#ifdef KELVANE_DESKTOP_KDE
#include "platform/desktop/kde/kde_desktop.h"
#endif
#ifdef KELVANE_DESKTOP_XFCE
#include "platform/desktop/xfce/xfce_desktop.h"
#endif
#ifdef KELVANE_DESKTOP_LXQT
#include "platform/desktop/lxqt/pcmanfm_desktop.h"
#endif
#ifdef KELVANE_DESKTOP_LXDE
#include "platform/desktop/lxde/lxde_desktop.h"
#endif
#ifdef KELVANE_DESKTOP_WLROOTS
#include "platform/desktop/wlroots/wlroots_desktop.h"
#endif

namespace platform {
namespace {

template <typename Backend>
std::unique_ptr<DesktopService> Open() {
    // An exception from the backend's constructor passes through to whoever called create;
    // OpenIfPossible turns DesktopUnavailable into a null pointer.
    return std::make_unique<Backend>();
}

#ifdef KELVANE_DESKTOP_GSETTINGS
// The schema is a template argument, so each instantiation is a plain function needing no
// arguments, like Open; the schema object must have static storage duration.
template <const BackgroundSchema& schema>
std::unique_ptr<DesktopService> OpenGSettings() {
    return std::make_unique<GSettingsDesktop>(schema);
}
#endif

const std::vector<DesktopBackend>& Backends() {
    // Built once, on first use, and never changed, so spans and pointers into it stay valid until
    // static destruction.
    static const std::vector<DesktopBackend> backends{
#ifdef KELVANE_DESKTOP_X11
        {"x11", Open<X11RootDesktop>},
#endif
#ifdef KELVANE_DESKTOP_GSETTINGS
        {"gnome", OpenGSettings<kGnomeBackground>},
        {"cinnamon", OpenGSettings<kCinnamonBackground>},
        {"mate", OpenGSettings<kMateBackground>},
#endif
#ifdef KELVANE_DESKTOP_KDE
        {"kde", Open<KdeDesktop>},
#endif
#ifdef KELVANE_DESKTOP_XFCE
        {"xfce", Open<XfceDesktop>},
#endif
#ifdef KELVANE_DESKTOP_LXQT
        {"lxqt", Open<PcmanfmDesktop>},
#endif
#ifdef KELVANE_DESKTOP_LXDE
        {"lxde", Open<LxdeDesktop>},
#endif
#ifdef KELVANE_DESKTOP_WLROOTS
        {"wlroots", Open<WlrootsDesktop>},
#endif
        {"memory", Open<MemoryDesktop>},
    };
    return backends;
}

}  // namespace

std::span<const DesktopBackend> BuiltDesktopBackends() { return Backends(); }

const DesktopBackend* FindDesktopBackend(std::string_view name) {
    for (const DesktopBackend& backend : Backends()) {
        // Compares text exactly, case included: "kde" matches, "KDE" does not.
        if (name == backend.name) return &backend;
    }
    return nullptr;
}

}  // namespace platform
