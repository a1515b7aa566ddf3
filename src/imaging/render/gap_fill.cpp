/*
 * Passes the picture, its offset and the settings to ComposeOnBackground, first deriving the
 * offset from the picture's current size when it was cropped.
 */
#include "imaging/render/gap_fill.h"

#include "imaging/geometry/screen_fit.h"

namespace imaging {

void FillGaps(Bitmap& bitmap, Offset offset, const RenderSettings& settings) {
    const Bitmap noBackground;
    ComposeOnBackground(bitmap, settings.background != nullptr ? *settings.background : noBackground, offset,
                        settings.screen, settings.onEmptyTile);
}

void FillGapsAroundCrop(Bitmap& cropped, const RenderSettings& settings) {
    // Measured before FillGaps changes the bitmap; only the offset is used, since false rules out
    // stretching.
    const Fit fit = FitToScreen(Size{cropped.Width(), cropped.Height()}, settings.screen, false);
    FillGaps(cropped, fit.offset, settings);
}

}  // namespace imaging
