#pragma once
// The gap fill that an apply and the preview share: the picture on a screen-sized bitmap over the
// settings' background.

#include "imaging/bitmap.h"
#include "imaging/geometry/screen_geometry.h"
#include "imaging/render/render.h"

namespace imaging {

// ComposeOnBackground with the settings' screen, background (none counts as empty) and empty-tile
// handler.
void FillGaps(Bitmap& bitmap, Offset offset, const RenderSettings& settings);

// FillGaps for a picture already cropped to the screen: it keeps its size, centred as FitToScreen
// without stretching places it.
void FillGapsAroundCrop(Bitmap& cropped, const RenderSettings& settings);

}  // namespace imaging
