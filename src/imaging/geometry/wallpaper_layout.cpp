#include "imaging/geometry/wallpaper_layout.h"

#include "imaging/geometry/round_even.h"
#include "imaging/geometry/screen_fit.h"
#include "imaging/resample/smooth_stretch.h"

namespace imaging {

Bitmap LayOutOnMonitor(const Bitmap& picture, DisplayMode mode, Size area, Rgb desktopColour) {
    Bitmap result(area.width, area.height);
    result.Fill(desktopColour);
    if (picture.Empty() || result.Empty()) return result;
    switch (mode) {
        case DisplayMode::Stretch:
            result = picture;
            SmoothStretch(result, area.width, area.height);
            break;
        case DisplayMode::Tile:
            TileBitmap(result, picture, area.width, area.height, nullptr);
            break;
        case DisplayMode::Centre:
        case DisplayMode::None:
            // The same halving as the screen fitting; a larger picture gets negative offsets.
            DrawBitmap(result, picture, HalfOf(area.width - picture.Width()),
                       HalfOf(area.height - picture.Height()));
            break;
    }
    return result;
}

Bitmap LayOutOnMonitors(const Bitmap& picture, DisplayMode mode, Size screen,
                        const std::vector<Rect>& monitors, Rgb desktopColour) {
    if (monitors.empty()) return LayOutOnMonitor(picture, mode, screen, desktopColour);
    Bitmap result(screen.width, screen.height);
    result.Fill(desktopColour);
    for (const Rect& monitor : monitors) {
        const Bitmap area = LayOutOnMonitor(picture, mode, monitor.size, desktopColour);
        DrawBitmap(result, area, monitor.origin.x, monitor.origin.y);
    }
    return result;
}

}  // namespace imaging
