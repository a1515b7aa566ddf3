#pragma once
// The preview geometry: the size a picture takes in the 267 x 200 preview and where it sits.

#include "imaging/geometry/screen_geometry.h"

namespace imaging {

struct PreviewPlacement {
    Size size;      // at least 1 x 1
    Offset offset;  // the drawing position in the preview; may be negative
};

// `picture` is the bitmap's size after cropping and composing. Stretch fills the preview. A
// picture counts as large when `bmpSize` is on or it exceeds the screen in either direction;
// large pictures are fitted into the preview, the others scaled by the screen's proportion.
// A width or height that would round to 0 (tiny or extreme pictures) is 1.
PreviewPlacement PreviewGeometry(Size picture, Size screen, DisplayMode mode, bool bmpSize);

}  // namespace imaging
