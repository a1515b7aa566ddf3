// RenderWallpaper: what an apply (SetWallPaper) does with the picture: load it, crop, fit,
// resample and compose it as the options say, and write the converted wallpaper file, or hand a
// plain BMP over unchanged.
//
//   format  gap fill  bmpSize  operations                                      result
//   any     yes       off      CropToScreen, FitToScreen, ComposeOnBackground  written
//   any     yes       on       FitToScreen, SmoothStretch, ComposeOnBackground written
//   any     no        on       FitToScreen, SmoothStretch                      written
//   not BMP no        off      none (only converted)                           written
//   BMP     no        off      none                                            the source itself (DirectBmp)
//
// A BMP whose path is the converted file's own path is never overwritten with itself. With
// bmpSize on, loading and SmoothStretch are one step (LoadPictureStretched): a JPEG goes from the
// decoder straight into the resampler.

#include "imaging/codecs/bmp_writer.h"
#include "imaging/codecs/picture_loader.h"
#include "imaging/geometry/screen_fit.h"
#include "imaging/render/gap_fill.h"
#include "imaging/render/render.h"
#include "imaging/resample/smooth_stretch.h"

namespace imaging {

namespace {

// Writes the converted file, or hands a BMP over as it is: unchanged (no processing), or because
// it is itself the converted file.
WallpaperRender WriteWallpaper(const Bitmap& bitmap, const std::string& source,
                               const std::string& convertedPath, const RenderSettings& settings) {
    const bool bmp = PictureFormatOf(source) == PictureFormat::Bmp;
    WallpaperRender render{convertedPath, false, false, std::nullopt};
    if (bmp && !settings.bmpSize && !settings.gapFill) {
        render.target = source;
        render.direct = true;
    }
    if (!bmp || render.target != source) {
        WriteBmpFile(bitmap, render.target);
        render.written = true;
    }
    return render;
}

}  // namespace

WallpaperRender RenderWallpaper(const std::string& source, const std::string& convertedPath,
                                const RenderSettings& settings) {
    Bitmap bitmap;
    if (settings.bmpSize) {
        // Fitted to the screen as it loads (for a JPEG in one sweep, without the whole picture).
        Fit fit;
        bitmap = LoadPictureStretched(source, [&](Size loaded) {
                     fit = FitToScreen(loaded, settings.screen, true);
                     return fit.size;
                 }).picture;
        if (settings.gapFill) {
            FillGaps(bitmap, fit.offset, settings);
        }
    } else if (settings.gapFill) {
        // Only the part that CropToScreen keeps is decoded.
        bitmap = LoadPictureCropped(source, settings.screen, settings.mode).picture;
        FillGapsAroundCrop(bitmap, settings);
    } else {
        // Loaded even when it is handed over unchanged, so an unreadable BMP fails before
        // anything reaches the desktop.
        bitmap = LoadPicture(source);
    }
    WallpaperRender render = WriteWallpaper(bitmap, source, convertedPath, settings);
    if (render.written && (settings.bmpSize || settings.gapFill)) render.converted = std::move(bitmap);
    return render;
}

std::optional<Bitmap> ConvertedWallpaper(const Bitmap& decoded, const RenderSettings& settings) {
    if (settings.bmpSize) {
        const Fit fit = FitToScreen(Size{decoded.Width(), decoded.Height()}, settings.screen, true);
        Bitmap bitmap = SmoothStretched(decoded, fit.size.width, fit.size.height);
        if (settings.gapFill) {
            FillGaps(bitmap, fit.offset, settings);
        }
        return bitmap;
    }
    if (settings.gapFill) {
        Bitmap bitmap = CroppedToScreen(decoded, settings.screen, settings.mode);
        FillGapsAroundCrop(bitmap, settings);
        return bitmap;
    }
    return std::nullopt;
}

WallpaperRender RenderWallpaperFrom(const Bitmap& decoded, const std::string& source,
                                    const std::string& convertedPath, const RenderSettings& settings) {
    std::optional<Bitmap> converted = ConvertedWallpaper(decoded, settings);
    WallpaperRender render =
        WriteWallpaper(converted ? *converted : decoded, source, convertedPath, settings);
    if (render.written) render.converted = std::move(converted);
    return render;
}

}  // namespace imaging
