// Choosing the desktop backend for this session.

#include <cstdlib>

#include "platform/desktop/desktop_backends.h"
#include "platform/desktop/desktop_detection.h"
#include "platform/desktop/desktop_service.h"
#include "platform/desktop/unserved/unserved_desktop.h"
#ifdef KELVANE_DESKTOP_X11
#include "platform/desktop/x11/x11_root_desktop.h"
#endif

namespace platform {
namespace {

std::string BuiltNames() {
    std::string names;
    for (const DesktopBackend& backend : BuiltDesktopBackends()) {
        names += names.empty() ? "" : ", ";
        names += backend.name;
    }
    return names;
}

// The backend when this build has it and it can run in this session.
std::unique_ptr<DesktopService> OpenIfPossible(const std::string& name) {
    const DesktopBackend* backend = FindDesktopBackend(name);
    if (!backend) return nullptr;
    try {
        return backend->create();
    } catch (const DesktopUnavailable&) {
        return nullptr;
    }
}

// On X, a desktop program's window may hide the root; the backend that serves that desktop, when
// this build has one that runs, does better than the root. Otherwise the root backend stays, and
// refuses every change with that program's name.
std::unique_ptr<DesktopService> ServingTheCoveringDesktop(std::unique_ptr<DesktopService> desktop) {
#ifdef KELVANE_DESKTOP_X11
    if (const auto* root = dynamic_cast<const X11RootDesktop*>(desktop.get())) {
        if (const std::optional<std::string> program = root->CoveringDesktopProgram()) {
            if (const std::optional<std::string> name = BackendForDesktopProgram(*program)) {
                if (std::unique_ptr<DesktopService> serving = OpenIfPossible(*name)) return serving;
            }
        }
    }
#endif
    return desktop;
}

}  // namespace

std::unique_ptr<DesktopService> CreateDesktopService() {
    const char* forced = std::getenv("KELVANE_DESKTOP");
    if (forced && forced[0]) {
        const std::string name = DesktopCandidates().front();
        if (const DesktopBackend* backend = FindDesktopBackend(name)) return backend->create();
        throw DesktopUnavailable("KELVANE_DESKTOP の値「" + std::string(forced) + "」は使えません（" +
                                 BuiltNames() + " のいずれか）");
    }
    for (const std::string& name : DesktopCandidates()) {
        if (std::unique_ptr<DesktopService> desktop = OpenIfPossible(name))
            return ServingTheCoveringDesktop(std::move(desktop));
    }
    // The in-memory desktop is for tests only: a session that cannot be served says so.
    return std::make_unique<UnservedDesktop>(NoDesktopReason());
}

}  // namespace platform
