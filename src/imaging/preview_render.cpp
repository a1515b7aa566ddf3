// RenderPreview: what ShowPreview draws into the 267 x 200 preview: the same cropping, fitting
// and gap fill as an apply, then the picture scaled from the screen's size down to the preview
// and drawn by display mode over the desktop colour.

#include "picture_loader.h"
#include "preview_geometry.h"
#include "render.h"
#include "screen_fit.h"
#include "smooth_stretch.h"

namespace imaging {

PreviewRender RenderPreview(const std::string& source, const RenderSettings& settings, Rgb desktopColour) {
    Bitmap canvas(kPreviewWidth, kPreviewHeight);
    canvas.Fill(desktopColour);

    Bitmap bitmap = LoadPicture(source);
    PreviewRender render;
    render.picture = Size{bitmap.Width(), bitmap.Height()};

    if (!settings.bmpSize) {
        CropToScreen(bitmap, settings.screen, settings.mode);
    }
    if (settings.gapFill) {
        const Fit fit = FitToScreen(Size{bitmap.Width(), bitmap.Height()}, settings.screen, settings.bmpSize);
        if (settings.bmpSize) {
            SmoothStretch(bitmap, fit.size.width, fit.size.height);
        }
        const Bitmap noBackground;
        ComposeOnBackground(bitmap, settings.background != nullptr ? *settings.background : noBackground,
                            fit.offset, settings.screen, settings.onEmptyTile);
    }

    const PreviewPlacement placement = PreviewGeometry(Size{bitmap.Width(), bitmap.Height()}, settings.screen,
                                                       settings.mode, settings.bmpSize);
    SmoothStretch(bitmap, placement.size.width, placement.size.height);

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

Bitmap PreviewArea(const PreviewRender& render, Rgb surround) {
    Bitmap area(kPreviewWidth, kPreviewHeight);
    area.Fill(surround);
    DrawBitmap(area, render.image, 0, 0);
    return area;
}

}  // namespace imaging
