// RenderWallpaper: what an apply (SetWallPaper) does with the picture: load it, crop, fit,
// resample and compose it as the options say, and write the converted wallpaper file, or hand a
// plain BMP over unchanged.
//
//   kind  gap fill  bmpSize  operations                                      result
//   any   yes       off      CropToScreen, FitToScreen, ComposeOnBackground  written
//   any   yes       on       FitToScreen, SmoothStretch, ComposeOnBackground written
//   any   no        on       FitToScreen, SmoothStretch                      written
//   JPEG  no        off      none (only converted)                           written
//   BMP   no        off      none                                            the source itself (DirectBmp)
//
// A BMP whose path is the converted file's own path is never overwritten with itself.

#include "bmp_writer.h"
#include "picture_loader.h"
#include "render.h"
#include "screen_fit.h"
#include "smooth_stretch.h"

namespace imaging {

WallpaperRender RenderWallpaper(const std::string& source, const std::string& convertedPath,
                                const RenderSettings& settings) {
    const PictureKind kind = PictureKindOf(source);
    // Loaded even when it is handed over unchanged, so an unreadable BMP fails before anything
    // reaches the desktop.
    Bitmap bitmap = LoadPicture(source);
    WallpaperRender render{convertedPath, false, false};

    if (settings.gapFill) {
        if (!settings.bmpSize) {
            CropToScreen(bitmap, settings.screen, settings.mode);
        }
        const Fit fit = FitToScreen(Size{bitmap.Width(), bitmap.Height()}, settings.screen, settings.bmpSize);
        if (settings.bmpSize) {
            SmoothStretch(bitmap, fit.size.width, fit.size.height);
        }
        const Bitmap noBackground;
        ComposeOnBackground(bitmap, settings.background != nullptr ? *settings.background : noBackground,
                            fit.offset, settings.screen, settings.onEmptyTile);
    } else if (settings.bmpSize) {
        const Fit fit = FitToScreen(Size{bitmap.Width(), bitmap.Height()}, settings.screen, true);
        SmoothStretch(bitmap, fit.size.width, fit.size.height);
    } else if (kind == PictureKind::Bmp) {
        render.target = source;
        render.direct = true;
    }

    if (kind == PictureKind::Jpeg || render.target != source) {
        WriteBmpFile(bitmap, render.target);
        render.written = true;
    }
    return render;
}

}  // namespace imaging
