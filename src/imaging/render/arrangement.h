#pragma once
// The wallpaper of several monitors: what each monitor shows of a picture, one picture spanned over
// the whole arrangement, the arrangement composed into one picture, and the preview of it. The
// monitors' rectangles are in device pixels on the whole desktop; the results are exact screens
// (bitmaps of a monitor's own size), shown by the desktop pixel for pixel.

#include <string>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/geometry/screen_geometry.h"
#include "imaging/render/render.h"

namespace imaging {

// What one monitor shows: the converted wallpaper that an apply makes for a screen of `monitor`'s
// size (settings.screen is not used), laid out in settings.mode on the desktop colour as the
// desktop draws it. A bitmap of exactly `monitor`'s size. `decoded` is the whole picture of `source`.
Bitmap MonitorScreen(const Bitmap& decoded, const std::string& source, const RenderSettings& settings,
                     Size monitor, Rgb desktopColour);

// The same picture on every monitor: MonitorScreen for each of `monitors`, in their order; the
// picture is decoded once by the caller and the monitors are laid out in parallel.
std::vector<Bitmap> SamePictureScreens(const Bitmap& decoded, const std::string& source,
                                       const RenderSettings& settings, const std::vector<Size>& monitors,
                                       Rgb desktopColour);

// One picture across every monitor: the picture converted and laid out for the bounding box of
// `monitors` as for one screen of that size, then cut into each monitor's part, in their order.
std::vector<Bitmap> SpannedScreens(const Bitmap& decoded, const std::string& source,
                                   const RenderSettings& settings, const std::vector<Rect>& monitors,
                                   Rgb desktopColour);

// The whole arrangement as one picture of the bounding box's size (its top-left corner at the
// box's): each monitor's screen at its place, `between` wherever no monitor is.
Bitmap ComposeScreens(const std::vector<Rect>& monitors, const std::vector<Bitmap>& screens, Rgb between);

// The preview of an arrangement: the 267 x 200 area over `surround`, each monitor a rectangle in
// its place and proportion scaled into the area (centred), showing its screen scaled down.
Bitmap ArrangementPreview(const std::vector<Rect>& monitors, const std::vector<Bitmap>& screens,
                          Rgb surround);

}  // namespace imaging
