/*
 * Looks for a desktop window that hides the root. It gathers the windows of the top two levels,
 * keeps the viewable ones of the desktop type and compares their place on the root with each
 * monitor. The first one to cover a whole monitor gives the answer, and its program's name goes
 * back to the caller. One error trap spans the whole search, because any of these windows can
 * close between two requests.
 */
#include "platform/desktop/x11/desktop_window.h"

#include "platform/desktop/x11/x_display.h"

// Xlib last: its macros (Bool, Status, None) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform {
namespace {

constexpr Atom kAtomType = 4;  // XA_ATOM, spelled out: its macro is an old-style cast

// The property is a list of types, so the desktop type counts wherever it stands among the first
// 32 entries. A window without the property leaves type at 0 and gives false.
bool HasDesktopType(Display* display, Window window) {
    const Atom typeProperty = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom desktopType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    bool desktop = false;
    if (XGetWindowProperty(display, window, typeProperty, 0, 32, False, kAtomType, &type, &format, &count,
                           &remaining, &data) == Success &&
        type == kAtomType && format == 32) {
        // Format-32 property data comes as an array of long, whatever the size of long.
        const auto* atoms = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            desktop = desktop || static_cast<Atom>(atoms[i]) == desktopType;
    }
    if (data) XFree(data);
    return desktop;
}

// The window's rectangle on the root, when it is viewable.
std::optional<imaging::Rect> ViewableArea(Display* display, Window window) {
    XWindowAttributes attributes;
    // IsViewable also requires every ancestor to be mapped, so a window inside a hidden frame is
    // left out. A window that has vanished fails the first test.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which is wrong for a window inside a
    // frame. Translating its own corner helps: at 0,0 in a borderless frame at 1920,0 it yields
    // 1920,0.
    XTranslateCoordinates(display, window, XDefaultRootWindow(display), 0, 0, &x, &y, &child);
    return imaging::Rect{{x, y}, {attributes.width, attributes.height}};
}

// Shared edges count as covered. A window of 3840x1080 at 0,0 covers a 1920x1080 monitor at
// 1920,0, since 3840 >= 1920 + 1920; one only 1040 high does not.
bool Covers(const imaging::Rect& outer, const imaging::Rect& inner) {
    return outer.origin.x <= inner.origin.x && outer.origin.y <= inner.origin.y &&
           outer.origin.x + outer.size.width >= inner.origin.x + inner.size.width &&
           outer.origin.y + outer.size.height >= inner.origin.y + inner.size.height;
}

std::string ProgramName(Display* display, Window window) {
    std::string name;
    XClassHint hint{nullptr, nullptr};
    if (XGetClassHint(display, window, &hint)) {
        // The instance name comes first, then the class, then the window title; the closing text
        // stands in when all are missing or empty.
        if (hint.res_name && hint.res_name[0])
            name = hint.res_name;
        else if (hint.res_class)
            name = hint.res_class;
        // Xlib allocates the two strings separately, and name already holds its own copy.
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    }
    if (name.empty()) {
        char* title = nullptr;
        if (XFetchName(display, window, &title) && title) name = title;
        if (title) XFree(title);
    }
    return name.empty() ? "(名前のないプログラム)" : name;
}

std::vector<Window> Children(Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    // A window that is gone, or has no children, gives an empty list.
    if (XQueryTree(display, window, &root, &parent, &children, &count))
        result.assign(children, children + count);
    if (children) XFree(children);
    return result;
}

}  // namespace

std::optional<std::string> FindCoveringDesktopProgram(_XDisplay* display,
                                                      const std::vector<imaging::Rect>& monitors) {
    // Windows may vanish while we look; their errors are no failure here.
    XErrorTrap trap(display);
    const Window root = XDefaultRootWindow(display);
    const int screen = XDefaultScreen(display);
    std::vector<imaging::Rect> areas = monitors;
    if (areas.empty())
        areas.push_back({{0, 0}, {XDisplayWidth(display, screen), XDisplayHeight(display, screen)}});
    // Top-level windows, and one level down for the frames a reparenting window manager adds.
    std::vector<Window> candidates;
    for (Window top : Children(display, root)) {
        candidates.push_back(top);
        for (Window inner : Children(display, top)) candidates.push_back(inner);
    }
    for (Window window : candidates) {
        if (!HasDesktopType(display, window)) continue;
        const std::optional<imaging::Rect> area = ViewableArea(display, window);
        if (!area) continue;
        for (const imaging::Rect& monitor : areas) {
            // One hidden monitor is enough, even if the root still shows on the others.
            if (Covers(*area, monitor)) return ProgramName(display, window);
        }
    }
    return std::nullopt;
}

}  // namespace platform
