/*
 * Asks the server for its active monitors and signs up for changes to them, giving an empty list
 * or -1 where RandR cannot serve.
 */
#include "platform/desktop/x11/randr_monitors.h"

// Xlib last: its macros (Bool, Status, None) would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace platform {
namespace {

bool HasMonitors(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // The monitor requests came with RandR 1.5: 1.4 fails, 1.5 and 2.0 pass.
    return XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 5));
}

}  // namespace

std::vector<imaging::Rect> ReadMonitors(_XDisplay* display) {
    std::vector<imaging::Rect> monitors;
    if (!HasMonitors(display)) return monitors;
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(display, XDefaultRootWindow(display), True, &count);
    // A failed request returns null, which ends the loop before its first step.
    for (int i = 0; info && i < count; ++i) {
        if (info[i].width > 0 && info[i].height > 0)
            monitors.push_back({{info[i].x, info[i].y}, {info[i].width, info[i].height}});
    }
    if (info) XRRFreeMonitors(info);
    return monitors;
}

int SelectMonitorChanges(_XDisplay* display) {
    int eventBase = 0;
    int errorBase = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase)) return -1;
    XRRSelectInput(display, XDefaultRootWindow(display),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    // Event types are numbered from this base, so the caller adds it to RRScreenChangeNotify or
    // RRNotify.
    return eventBase;
}

}  // namespace platform
