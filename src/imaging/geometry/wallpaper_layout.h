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

// The same layout drawn straight into the rectangle `monitor` of `screen`, cut at the screen's
// edges: every pixel of that rectangle is written, nothing outside it, and no bitmap of the
// monitor's size is made on the way (but the resized picture of a stretch).
void DrawOnMonitor(Bitmap& screen, Rect monitor, const Bitmap& picture, DisplayMode mode, Rgb desktopColour);

// The centred layout's desktop colour alone: fills `monitor` of `screen` (cut at the screen's
// edges) but for the place of a picture of `picture`'s size centred there, which is returned (not
// cut) and left as it is, for a picture drawn into place by other means.
Rect FillAroundCentred(Bitmap& screen, Rect monitor, Size picture, Rgb desktopColour);

// The smallest rectangle that holds every one of `monitors`; empty (0 x 0 at 0, 0) for none.
Rect BoundingBox(const std::vector<Rect>& monitors);

// Fills every pixel of `screen` that none of `monitors` covers with `colour`, and no other.
void FillOutsideMonitors(Bitmap& screen, const std::vector<Rect>& monitors, Rgb colour);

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
