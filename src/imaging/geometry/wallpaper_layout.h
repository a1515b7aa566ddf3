#pragma once
// How a desktop lays a wallpaper picture out in the style last written: on each monitor, centred
// at its own size on the desktop colour (cut at the monitor's edges), tiled from the monitor's
// top-left corner, or stretched to the monitor. One set of layout rules for every backend that
// draws the picture itself.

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

}  // namespace imaging
