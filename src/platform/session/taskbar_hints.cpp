#include "platform/session/taskbar_hints.h"

#ifdef KELVANE_HAS_XLIB

#include <QGuiApplication>
#include <algorithm>
#include <vector>

// Xlib last: its macros (Bool, Status, None) break Qt's headers.
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on

namespace platform {

namespace {

// The atoms of the window's _NET_WM_STATE as it stands.
std::vector<Atom> WindowStates(Display* display, Window window, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> states;
    if (XGetWindowProperty(display, window, property, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr) {
        if (type == XA_ATOM && format == 32) {
            const auto* atoms = reinterpret_cast<const Atom*>(data);  // Xlib hands 32-bit items as longs
            states.assign(atoms, atoms + count);
        }
        XFree(data);
    }
    return states;
}

}  // namespace

void SetSkipTaskbar(std::uintptr_t nativeWindow, bool skip) {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->display() == nullptr || nativeWindow == 0) return;
    Display* display = x11->display();
    const auto window = static_cast<Window>(nativeWindow);
    const Atom property = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom skipStates[] = {XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                               XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)};

    // Qt merges its own states with what the property holds when it maps the window.
    std::vector<Atom> states = WindowStates(display, window, property);
    states.erase(std::remove_if(states.begin(), states.end(),
                                [&](Atom a) { return a == skipStates[0] || a == skipStates[1]; }),
                 states.end());
    if (skip) states.insert(states.end(), std::begin(skipStates), std::end(skipStates));
    XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states.data()), static_cast<int>(states.size()));
    XFlush(display);
}

}  // namespace platform

#else

namespace platform {

void SetSkipTaskbar(std::uintptr_t, bool) {}

}  // namespace platform

#endif
