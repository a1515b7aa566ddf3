#pragma once
// The monitors of the desktop as one model: each one's name, its rectangle on the whole desktop in
// device pixels and whether it is the primary one. The main window lays the wallpaper out for each
// of them; the backends that show a picture per monitor find their own outputs by name or place.

#include <string>
#include <vector>

#include "imaging/geometry/screen_geometry.h"

namespace platform {

struct Monitor {
    std::string name;        // the output's name (RandR output, Wayland output, Qt screen name)
    imaging::Rect geometry;  // on the whole desktop, in device pixels
    bool primary = false;

    bool Portrait() const { return geometry.size.height > geometry.size.width; }
    friend bool operator==(const Monitor&, const Monitor&) = default;
};

// The primary monitor first, then the others from left to right and top to bottom.
using MonitorList = std::vector<Monitor>;

// The smallest rectangle that holds every monitor; empty for no monitors.
imaging::Rect BoundingBox(const MonitorList& monitors);

// Brings `monitors` into the order of MonitorList; the first one is primary when none is.
MonitorList Ordered(MonitorList monitors);

}  // namespace platform
