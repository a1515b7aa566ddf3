#pragma once
// The monitors of an X screen as RandR reports them (those a user defined with xrandr
// --setmonitor included), each a rectangle of the root window.

#include <vector>

#include "imaging/geometry/screen_geometry.h"

struct _XDisplay;

namespace platform {

// The active monitors of the default screen; empty when the server has no RandR 1.5 (the whole
// root is then one monitor).
std::vector<imaging::Rect> ReadMonitors(_XDisplay* display);

// The RandR event base of the display, or -1 without RandR. When present, the root window's
// screen, CRTC and output changes are selected, so monitors added, removed or resized are seen.
int SelectMonitorChanges(_XDisplay* display);

}  // namespace platform
