#pragma once
// How a desktop lays a wallpaper picture out in the style last written: on each monitor, centred
// at its own size on the desktop colour (cut at the monitor's edges), tiled from the monitor's
// top-left corner, or stretched to the monitor. One set of layout rules for every backend that
// draws the picture itself.
//
// A picture far larger than the monitors (one centred at its own size) shows only a part of
// itself: ShownPart says which, so that a backend reads no more of the file than that, and the
// layout from that part alone gives the same pixels as from the whole picture.

#include <vector>

#include "imaging/bitmap.h"
#include "imaging/geometry/screen_geometry.h"

namespace imaging {

// One monitor's area: the picture in `mode` (None centres) at `area`'s size. An empty picture gives
// the desktop colour alone.
Bitmap LayOutOnMonitor(const Bitmap& picture, DisplayMode mode, Size area, Rgb desktopColour);

// The whole screen: each monitor gets its own layout within its rectangle (cut at the screen's
// edges), the desktop colour lies wherever no monitor is. No monitors means the screen is one.
Bitmap LayOutOnMonitors(const Bitmap& picture, DisplayMode mode, Size screen,
                        const std::vector<Rect>& monitors, Rgb desktopColour);

// The rectangle of a picture of `picture`'s size that the layout shows on any of the monitors
// (the whole picture for a stretch, which needs every pixel).
Rect ShownPart(Size picture, DisplayMode mode, Size screen, const std::vector<Rect>& monitors);

// The same screen as LayOutOnMonitors from `part`, the pixels of the rectangle `shown` (as
// ShownPart gives it) of a picture of `picture`'s size.
Bitmap LayOutPartOnMonitors(const Bitmap& part, Rect shown, Size picture, DisplayMode mode, Size screen,
                            const std::vector<Rect>& monitors, Rgb desktopColour);

}  // namespace imaging
