#pragma once
// The desktop backends this build has. Each backend is its own library, built when what it needs
// is found (the configure step lists them); the session chooses among the built ones at run time.

#include <memory>
#include <span>
#include <string_view>

#include "platform/desktop/desktop_service.h"

namespace platform {

struct DesktopBackend {
    const char* name;  // the KELVANE_DESKTOP value that asks for it
    // Opens the backend; throws DesktopUnavailable when it cannot run in this session.
    std::unique_ptr<DesktopService> (*create)();
};

std::span<const DesktopBackend> BuiltDesktopBackends();
// The built backend of that name; nothing when this build has none.
const DesktopBackend* FindDesktopBackend(std::string_view name);

}  // namespace platform
