#pragma once
// The wallpaper of several monitors: what each monitor shows of a picture, one picture spanned over
// the whole arrangement, the arrangement composed into one picture, and the preview of it. The
// monitors' rectangles are in device pixels on the whole desktop; the results are exact screens
// (bitmaps of a monitor's own size), shown by the desktop pixel for pixel.
//
// The picture is decoded once, whole and the right way up (by the caller, or by
// LoadSamePictureScreens), and only read here. Each monitor size is laid out once; a picture that
// image-size correction centres within a monitor is resampled straight into its place, and the
// composed pictures are drawn straight into place, so that they need no more memory than
// themselves and at most one converted picture at a time. An empty-tile
// report of the gap fill reaches settings.onEmptyTile at most once per call, on the caller's thread.

#include <string>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/geometry/screen_geometry.h"
#include "imaging/render/render.h"

namespace imaging {

// What one monitor shows: the converted wallpaper that an apply makes for a screen of `monitor`'s
// size (ConvertedWallpaper; settings.screen is not used), laid out in settings.mode on the desktop
// colour as the desktop draws it (LayOutOnMonitor). A bitmap of exactly `monitor`'s size.
Bitmap MonitorScreen(const Bitmap& decoded, const RenderSettings& settings, Size monitor, Rgb desktopColour);

// The same picture on every monitor: MonitorScreen for each of `monitors`, in their order.
// Monitors of one size share one layout; different sizes are laid out in parallel where there
// are cores.
std::vector<Bitmap> SamePictureScreens(const Bitmap& decoded, const RenderSettings& settings,
                                       const std::vector<Size>& monitors, Rgb desktopColour);

struct DecodedScreens {
    Bitmap decoded;               // the whole picture, for a preview or a later layout
    std::vector<Bitmap> screens;  // SamePictureScreens of it
};

// The same picture on every monitor from a file not decoded before: LoadPicture(source) and
// SamePictureScreens of it, the bytes the same, the first monitor laid out while the picture
// decodes where it goes straight into place (image-size correction alone, centred; a JPEG that
// needs no turning). Throws ImagingError naming the file when it cannot be read.
DecodedScreens LoadSamePictureScreens(const std::string& source, const RenderSettings& settings,
                                      const std::vector<Size>& monitors, Rgb desktopColour);

// One picture across every monitor: the picture converted and laid out for the bounding box of
// `monitors` as for one screen of that size, then cut into each monitor's part, in their order.
std::vector<Bitmap> SpannedScreens(const Bitmap& decoded, const RenderSettings& settings,
                                   const std::vector<Rect>& monitors, Rgb desktopColour);

// The whole arrangement as one picture of the bounding box's size (its top-left corner at the
// box's): each monitor's screen at its place (a later monitor over an earlier one where they
// overlap), `between` wherever no monitor is. Each screen must be its monitor's size
// (std::invalid_argument otherwise).
Bitmap ComposeScreens(const std::vector<Rect>& monitors, const std::vector<Bitmap>& screens, Rgb between);

// ComposeScreens(monitors, SamePictureScreens(...), between), the same bytes, without making the
// screens: each monitor is laid out straight into its place.
Bitmap SamePictureComposed(const Bitmap& decoded, const RenderSettings& settings,
                           const std::vector<Rect>& monitors, Rgb desktopColour, Rgb between);

// ComposeScreens(monitors, SpannedScreens(...), between), the same bytes, without making the
// screens: the layout over the bounding box with `between` where no monitor is.
Bitmap SpannedComposed(const Bitmap& decoded, const RenderSettings& settings,
                       const std::vector<Rect>& monitors, Rgb desktopColour, Rgb between);

// The preview of an arrangement: the 267 x 200 area over `surround`, each monitor a rectangle in
// its place and proportion scaled into the area (centred), showing its screen scaled down with
// SmoothStretch. The rectangles' edges are the box's coordinates scaled and rounded, so that
// monitors side by side stay side by side.
Bitmap ArrangementPreview(const std::vector<Rect>& monitors, const std::vector<Bitmap>& screens,
                          Rgb surround);

}  // namespace imaging
