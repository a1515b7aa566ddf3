#pragma once
// The two entry points of the imaging pipeline that the main window (and kelvane-render) call:
// the converted wallpaper of an apply, and the 267 x 200 preview. Nothing else re-implements them.

#include <functional>
#include <optional>
#include <string>

#include "imaging/bitmap.h"
#include "imaging/geometry/screen_geometry.h"

namespace imaging {

constexpr int kPreviewWidth = 267;
constexpr int kPreviewHeight = 200;

// Called when tiling is asked to repeat an empty background (the "TileBitmap" message box).
using EmptyTileHandler = std::function<void()>;

struct RenderSettings {
    Size screen;                             // the primary screen, read afresh by the caller
    DisplayMode mode = DisplayMode::Centre;  // rgDisp
    bool bmpSize = false;                    // image-size correction (FbmpSize)
    bool gapFill = false;                    // gap fill active: ckBlank enabled and checked
    const Bitmap* background = nullptr;      // BackBitmap; may be empty
    EmptyTileHandler onEmptyTile;            // may be empty: then nothing is reported
};

struct WallpaperRender {
    std::string target;    // the file to hand to the desktop
    bool direct = false;   // the source BMP itself is handed over (DirectBmp)
    bool written = false;  // the converted file was written (false for a BMP that is itself
                           // the converted file: it is handed over as it already is)
    // The pixels written, when they were made from the picture (image-size correction or gap
    // fill), so that a desktop drawing them itself need not read the file back.
    std::optional<Bitmap> converted;
};

// Loads `source` (BMP, JPEG, PNG, WebP, GIF, TIFF, HEIF/HEIC, AVIF or JPEG XL, told by its first
// bytes: picture_loader.h), crops, fits, resamples and composes it as the
// settings say, and writes the result to `convertedPath` unless the source BMP is handed over
// unchanged or is itself `convertedPath`. Throws ImagingError naming the file on failure;
// nothing is written then: the converted file is replaced whole or left as it was.
WallpaperRender RenderWallpaper(const std::string& source, const std::string& convertedPath,
                                const RenderSettings& settings);

// The same from a picture already decoded whole from `source` (an apply of the picture just
// previewed): the bytes written are those RenderWallpaper would write from the file.
WallpaperRender RenderWallpaperFrom(const Bitmap& decoded, const std::string& source,
                                    const std::string& convertedPath, const RenderSettings& settings);

// The picture RenderWallpaperFrom writes, without writing it: nothing when it writes `decoded`
// itself (neither image-size correction nor gap fill). The screens of several monitors start here.
std::optional<Bitmap> ConvertedWallpaper(const Bitmap& decoded, const RenderSettings& settings);

struct PreviewRender {
    // What the preview area shows from its top-left corner, clipped to 267 x 200: either the
    // 267 x 200 picture over the desktop colour, or a smaller picture that replaced it.
    Bitmap image;
    Size picture;  // the picture's size as loaded, for the size label
};

// Renders the preview of `source` (ShowPreview steps 2 to 8; the caller handles an empty path by
// keeping the preview as it is). Throws ImagingError naming the file on failure.
PreviewRender RenderPreview(const std::string& source, const RenderSettings& settings, Rgb desktopColour);

// The same from a picture already decoded whole (LoadPicture); the same bytes.
PreviewRender RenderPreviewFrom(const Bitmap& decoded, const RenderSettings& settings, Rgb desktopColour);

// The 267 x 200 area as shown: `render.image` from the top-left corner, clipped, over `surround`
// where it does not reach (a replacing bitmap may be smaller than the area).
Bitmap PreviewArea(const PreviewRender& render, Rgb surround);

}  // namespace imaging
