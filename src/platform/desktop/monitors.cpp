/*
 * Computes the rectangle around a list of monitors and puts the list into its fixed order.
 */
#include "platform/desktop/monitors.h"

#include <algorithm>
#include <tuple>

#include "imaging/geometry/wallpaper_layout.h"

namespace platform {

imaging::Rect BoundingBox(const MonitorList& monitors) {
    std::vector<imaging::Rect> rectangles;
    for (const Monitor& monitor : monitors) rectangles.push_back(monitor.geometry);
    return imaging::BoundingBox(rectangles);
}

MonitorList Ordered(MonitorList monitors) {
    // false sorts before true, hence !primary: a primary monitor at x 1920 precedes another at x
    // 0. Equal places keep their given order.
    std::stable_sort(monitors.begin(), monitors.end(), [](const Monitor& a, const Monitor& b) {
        return std::tuple(!a.primary, a.geometry.origin.x, a.geometry.origin.y) <
               std::tuple(!b.primary, b.geometry.origin.x, b.geometry.origin.y);
    });
    // Done after sorting, so the leftmost monitor is the one that becomes primary.
    if (!monitors.empty() &&
        std::none_of(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; }))
        monitors.front().primary = true;
    return monitors;
}

}  // namespace platform
