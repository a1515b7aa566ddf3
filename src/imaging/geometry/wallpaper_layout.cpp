#include "imaging/geometry/wallpaper_layout.h"

#include <algorithm>

#include "imaging/geometry/round_even.h"
#include "imaging/geometry/screen_fit.h"
#include "imaging/resample/smooth_stretch.h"

namespace imaging {

namespace {

// The picture's top-left corner on a monitor of `area`'s size when centred there: the same halving
// as the screen fitting; a larger picture gets negative offsets.
Offset CentredAt(Size picture, Size area) {
    return Offset{HalfOf(area.width - picture.width), HalfOf(area.height - picture.height)};
}

// `part` (the rectangle `shown` of a picture of `picture`'s size) laid out on one monitor.
Bitmap LayOutPart(const Bitmap& part, Rect shown, Size picture, DisplayMode mode, Size area,
                  Rgb desktopColour) {
    Bitmap result(area.width, area.height);
    result.Fill(desktopColour);
    if (part.Empty() || result.Empty()) return result;
    switch (mode) {
        case DisplayMode::Stretch:
            // ShownPart keeps the whole picture for a stretch.
            result = part;
            SmoothStretch(result, area.width, area.height);
            break;
        case DisplayMode::Tile:
            // The part starts at the picture's corner; where it is cut, the monitor ends first.
            TileBitmap(result, part, area.width, area.height, nullptr);
            break;
        case DisplayMode::Centre:
        case DisplayMode::None: {
            const Offset at = CentredAt(picture, area);
            DrawBitmap(result, part, at.x + shown.origin.x, at.y + shown.origin.y);
            break;
        }
    }
    return result;
}

std::vector<Rect> MonitorsOrScreen(Size screen, const std::vector<Rect>& monitors) {
    return monitors.empty() ? std::vector<Rect>{Rect{Offset{0, 0}, screen}} : monitors;
}

}  // namespace

Bitmap LayOutOnMonitor(const Bitmap& picture, DisplayMode mode, Size area, Rgb desktopColour) {
    const Size size{picture.Width(), picture.Height()};
    return LayOutPart(picture, Rect{Offset{0, 0}, size}, size, mode, area, desktopColour);
}

Bitmap LayOutOnMonitors(const Bitmap& picture, DisplayMode mode, Size screen,
                        const std::vector<Rect>& monitors, Rgb desktopColour) {
    const Size size{picture.Width(), picture.Height()};
    return LayOutPartOnMonitors(picture, Rect{Offset{0, 0}, size}, size, mode, screen, monitors,
                                desktopColour);
}

Rect ShownPart(Size picture, DisplayMode mode, Size screen, const std::vector<Rect>& monitors) {
    const Rect whole{Offset{0, 0}, picture};
    if (mode == DisplayMode::Stretch || picture.width <= 0 || picture.height <= 0) return whole;
    int left = picture.width;
    int top = picture.height;
    int right = 0;
    int bottom = 0;
    for (const Rect& monitor : MonitorsOrScreen(screen, monitors)) {
        const Size area = monitor.size;
        // Tiles start at the monitor's corner; a centred picture is seen from minus its offset on.
        const Offset at = mode == DisplayMode::Tile ? Offset{0, 0} : CentredAt(picture, area);
        left = std::min(left, std::max(0, -at.x));
        top = std::min(top, std::max(0, -at.y));
        right = std::max(right, std::min(picture.width, area.width - at.x));
        bottom = std::max(bottom, std::min(picture.height, area.height - at.y));
    }
    if (right <= left || bottom <= top) return Rect{Offset{0, 0}, Size{0, 0}};
    return Rect{Offset{left, top}, Size{right - left, bottom - top}};
}

Bitmap LayOutPartOnMonitors(const Bitmap& part, Rect shown, Size picture, DisplayMode mode, Size screen,
                            const std::vector<Rect>& monitors, Rgb desktopColour) {
    if (monitors.empty()) return LayOutPart(part, shown, picture, mode, screen, desktopColour);
    Bitmap result(screen.width, screen.height);
    result.Fill(desktopColour);
    for (const Rect& monitor : monitors) {
        const Bitmap area = LayOutPart(part, shown, picture, mode, monitor.size, desktopColour);
        DrawBitmap(result, area, monitor.origin.x, monitor.origin.y);
    }
    return result;
}

}  // namespace imaging
