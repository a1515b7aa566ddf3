#include "platform/desktop/monitors.h"

#include <algorithm>
#include <tuple>

namespace platform {

imaging::Rect BoundingBox(const MonitorList& monitors) {
    if (monitors.empty()) return {};
    int left = monitors.front().geometry.origin.x;
    int top = monitors.front().geometry.origin.y;
    int right = left;
    int bottom = top;
    for (const Monitor& monitor : monitors) {
        const imaging::Rect& r = monitor.geometry;
        left = std::min(left, r.origin.x);
        top = std::min(top, r.origin.y);
        right = std::max(right, r.origin.x + r.size.width);
        bottom = std::max(bottom, r.origin.y + r.size.height);
    }
    return {{left, top}, {right - left, bottom - top}};
}

MonitorList Ordered(MonitorList monitors) {
    std::stable_sort(monitors.begin(), monitors.end(), [](const Monitor& a, const Monitor& b) {
        return std::tuple(!a.primary, a.geometry.origin.x, a.geometry.origin.y) <
               std::tuple(!b.primary, b.geometry.origin.x, b.geometry.origin.y);
    });
    if (!monitors.empty() &&
        std::none_of(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; }))
        monitors.front().primary = true;
    return monitors;
}

}  // namespace platform
