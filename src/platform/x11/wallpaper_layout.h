#pragma once
// How the desktop lays a wallpaper picture out on the screen in the style last written:
// centred at its own size on the desktop colour (cut at the screen's edges), tiled from the
// top-left corner, or stretched to the screen (DrawnDisplayMode in wallpaper_styles.h says which).

#include "imaging/bitmap.h"
#include "imaging/geometry/screen_geometry.h"

namespace platform {

// The whole screen as the desktop shows it. An empty picture gives the desktop colour alone.
imaging::Bitmap LayOutWallpaper(imaging::Bitmap picture, imaging::DisplayMode layout, imaging::Size screen,
                                imaging::Rgb desktopColour);

}  // namespace platform
