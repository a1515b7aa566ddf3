#include "platform/session/window_origin.h"

#include <QGuiApplication>

namespace platform {

bool ScreenPositionsKnown() {
    // Qt's Wayland plug-ins are "wayland", "wayland-egl" and the like.
    return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

}  // namespace platform

#ifdef KELVANE_HAS_XLIB

// Xlib last: its macros (Bool, Status, None) break Qt's headers.
// clang-format off
#include <X11/Xlib.h>
// clang-format on

namespace platform {

std::optional<ScreenPoint> WindowOrigin(std::uintptr_t nativeWindow) {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->display() == nullptr || nativeWindow == 0) return std::nullopt;
    Display* display = x11->display();
    ScreenPoint origin;
    Window child = 0;
    if (!XTranslateCoordinates(display, static_cast<Window>(nativeWindow), DefaultRootWindow(display), 0, 0,
                               &origin.x, &origin.y, &child))
        return std::nullopt;
    return origin;
}

}  // namespace platform

#else

namespace platform {

std::optional<ScreenPoint> WindowOrigin(std::uintptr_t) { return std::nullopt; }

}  // namespace platform

#endif
