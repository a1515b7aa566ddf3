/*
 * Computes one side of the preview size first and derives the other from that rounded side by the
 * picture's own proportion, then centres the result. Stretch returns early, small pictures are
 * scaled as they relate to the screen, and large ones are fitted to the preview's height or width.
 */
#include "imaging/geometry/preview_geometry.h"

#include <algorithm>

#include "imaging/geometry/round_even.h"
#include "imaging/render/render.h"

namespace imaging {

namespace {

// The quotient first, then the product, rounded once; never below 1.
int ScaledSide(int numerator, int denominator, int factor) {
    return std::max(
        1, RoundEven(static_cast<long double>(numerator) / static_cast<long double>(denominator) * factor));
}

}  // namespace

PreviewPlacement PreviewGeometry(Size picture, Size screen, DisplayMode mode, bool bmpSize) {
    const int w0 = picture.width;
    const int h0 = picture.height;
    PreviewPlacement placement;
    Size& size = placement.size;
    Offset& offset = placement.offset;
    if (mode == DisplayMode::Stretch) {
        size = Size{kPreviewWidth, kPreviewHeight};
        return placement;
    }
    const bool large = bmpSize || h0 > screen.height || w0 > screen.width;
    if (!large) {
        if (h0 > w0) {
            // On a 1920 x 1080 screen a 300 x 540 picture gets height 540 / 1080 * 200 = 100 and
            // width 300 / 540 * 100 = 56, placed at x = 106 (from 105.5) and y = 50.
            size.height = ScaledSide(h0, screen.height, kPreviewHeight);
            size.width = ScaledSide(w0, h0, size.height);
        } else {
            size.width = ScaledSide(w0, screen.width, kPreviewWidth);
            size.height = ScaledSide(h0, w0, size.width);
        }
        offset = Offset{HalfOf(kPreviewWidth - size.width), HalfOf(kPreviewHeight - size.height)};
        return placement;
    }
    if (h0 >= w0) {
        size = Size{ScaledSide(w0, h0, kPreviewHeight), kPreviewHeight};
        offset.x = HalfOf(kPreviewWidth - size.width);
        return placement;
    }
    size = Size{kPreviewWidth, ScaledSide(h0, w0, kPreviewWidth)};
    // Full width can be too tall for a nearly square landscape picture: 1100 x 1000 gives 267 x
    // 243, so it is refitted by height to 220 x 200 at x = 24.
    if (size.height >= kPreviewHeight) {
        size = Size{ScaledSide(w0, h0, kPreviewHeight), kPreviewHeight};
        offset.x = HalfOf(kPreviewWidth - size.width);
    } else {
        offset.y = HalfOf(kPreviewHeight - size.height);
    }
    return placement;
}

}  // namespace imaging
