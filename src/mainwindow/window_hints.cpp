#include "mainwindow/window_hints.h"

#include <QGuiApplication>
#include <QWidget>

// Xlib last: its macros (Bool, Status, None) break Qt's headers.
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on

namespace mainwindow {

void HideFromTaskbar(QWidget& window) {
    window.setWindowFlag(Qt::Tool, true);
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->display() == nullptr) return;
    Display* display = x11->display();
    const auto id = static_cast<Window>(window.winId());  // creates the native window, unmapped
    Atom states[] = {XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                     XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)};
    // Qt merges its own states with what the property already holds when it maps the window.
    XChangeProperty(display, id, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<unsigned char*>(states), 2);
    XFlush(display);
}

}  // namespace mainwindow
