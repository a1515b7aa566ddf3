// RenderPreview: what ShowPreview draws into the 267 x 200 preview: the same cropping, fitting
// and gap fill as an apply, then the picture scaled from the screen's size down to the preview
// and drawn by display mode over the desktop colour.

#include "imaging/codecs/picture_loader.h"
#include "imaging/geometry/preview_geometry.h"
#include "imaging/geometry/screen_fit.h"
#include "imaging/render/gap_fill.h"
#include "imaging/render/render.h"
#include "imaging/resample/smooth_stretch.h"

namespace imaging {

namespace {

// The picture, already resized for the preview, drawn by display mode over the desktop colour.
PreviewRender DrawPreview(Bitmap bitmap, Size loaded, const PreviewPlacement& placement,
                          const RenderSettings& settings, Rgb desktopColour) {
    Bitmap canvas(kPreviewWidth, kPreviewHeight);
    canvas.Fill(desktopColour);
    PreviewRender render;
    render.picture = loaded;
    if (settings.mode == DisplayMode::Tile) {
        TileBitmap(canvas, bitmap, kPreviewWidth, kPreviewHeight, settings.onEmptyTile);
        render.image = std::move(canvas);
    } else if (settings.mode == DisplayMode::Stretch || settings.gapFill) {
        render.image = std::move(bitmap);  // replaces the preview
    } else {
        DrawBitmap(canvas, bitmap, placement.offset.x, placement.offset.y);
        render.image = std::move(canvas);
    }
    return render;
}

}  // namespace

PreviewRender RenderPreview(const std::string& source, const RenderSettings& settings, Rgb desktopColour) {
    PreviewPlacement placement;
    auto placeInPreview = [&](Size picture) {
        placement = PreviewGeometry(picture, settings.screen, settings.mode, settings.bmpSize);
        return placement.size;
    };
    Bitmap bitmap;
    Size loaded;
    if (settings.bmpSize && !settings.gapFill) {
        // Nothing between loading and the preview's own resize: one step (for a JPEG, one sweep
        // from the decoder, without the whole picture).
        StretchedPicture stretched = LoadPictureStretched(source, placeInPreview);
        bitmap = std::move(stretched.picture);
        loaded = stretched.loaded;
    } else {
        if (settings.bmpSize) {
            Fit fit;
            StretchedPicture stretched = LoadPictureStretched(source, [&](Size picture) {
                fit = FitToScreen(picture, settings.screen, true);
                return fit.size;
            });
            bitmap = std::move(stretched.picture);
            loaded = stretched.loaded;
            FillGaps(bitmap, fit.offset, settings);
        } else {
            // Only the part that CropToScreen keeps is decoded.
            CroppedPicture cropped = LoadPictureCropped(source, settings.screen, settings.mode);
            bitmap = std::move(cropped.picture);
            loaded = cropped.loaded;
            if (settings.gapFill) FillGapsAroundCrop(bitmap, settings);
        }
        const Size size = placeInPreview(Size{bitmap.Width(), bitmap.Height()});
        SmoothStretch(bitmap, size.width, size.height);
    }
    return DrawPreview(std::move(bitmap), loaded, placement, settings, desktopColour);
}

PreviewRender RenderPreviewFrom(const Bitmap& decoded, const RenderSettings& settings, Rgb desktopColour) {
    PreviewPlacement placement;
    auto placeInPreview = [&](Size picture) {
        placement = PreviewGeometry(picture, settings.screen, settings.mode, settings.bmpSize);
        return placement.size;
    };
    const Size loaded{decoded.Width(), decoded.Height()};
    Bitmap bitmap;
    if (settings.bmpSize && !settings.gapFill) {
        const Size size = placeInPreview(loaded);
        bitmap = SmoothStretched(decoded, size.width, size.height);
    } else {
        if (settings.bmpSize) {
            const Fit fit = FitToScreen(loaded, settings.screen, true);
            bitmap = SmoothStretched(decoded, fit.size.width, fit.size.height);
            FillGaps(bitmap, fit.offset, settings);
        } else {
            bitmap = CroppedToScreen(decoded, settings.screen, settings.mode);
            if (settings.gapFill) FillGapsAroundCrop(bitmap, settings);
        }
        const Size size = placeInPreview(Size{bitmap.Width(), bitmap.Height()});
        SmoothStretch(bitmap, size.width, size.height);
    }
    return DrawPreview(std::move(bitmap), loaded, placement, settings, desktopColour);
}

Bitmap PreviewArea(const PreviewRender& render, Rgb surround) {
    Bitmap area(kPreviewWidth, kPreviewHeight);
    area.Fill(surround);
    DrawBitmap(area, render.image, 0, 0);
    return area;
}

}  // namespace imaging
