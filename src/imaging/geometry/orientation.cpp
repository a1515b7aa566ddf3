/*
 * Turns a picture by walking over the pixels of the result and fetching each from its stored
 * place, so that each target pixel is written exactly once. The walk goes block by block, because
 * a quarter turn reads down the columns of the source while it writes along rows. OrientedSize
 * gives the result's dimensions and can be used without any pixels.
 */
#include "imaging/geometry/orientation.h"

#include <algorithm>
#include <cstring>

namespace imaging {

namespace {

// Blocks of this many rows and columns keep a quarter turn within the caches.
constexpr int kBlock = 64;

bool SwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

void CopyPixel(const Bitmap& from, int x, int y, std::uint8_t* to) {
    std::memcpy(to, from.Row(y) + 3 * x, 3);
}

}  // namespace

Size OrientedSize(Size stored, int orientation) {
    return SwapsSides(orientation) ? Size{stored.height, stored.width} : stored;
}

void ApplyOrientation(Bitmap& picture, int orientation) {
    // Past this check the switch below sees only 2 to 8, so its default is not reached.
    if (orientation < 2 || orientation > 8) {
        return;
    }
    const int width = picture.Width();
    const int height = picture.Height();
    const Size shown = OrientedSize(Size{width, height}, orientation);
    // A second bitmap is needed because the stored pixels are still being read while the result is
    // written.
    Bitmap turned(shown.width, shown.height, Bitmap::Unfilled{});
    // For each pixel (x, y) as shown, the stored pixel it comes from.
    for (int top = 0; top < shown.height; top += kBlock) {
        for (int left = 0; left < shown.width; left += kBlock) {
            // Cuts the last block short: a side of 100 is covered by 0 to 63 and 64 to 99.
            const int bottom = std::min(top + kBlock, shown.height);
            const int right = std::min(left + kBlock, shown.width);
            for (int y = top; y < bottom; ++y) {
                std::uint8_t* row = turned.Row(y);
                for (int x = left; x < right; ++x) {
                    int sx = x;
                    int sy = y;
                    switch (orientation) {
                        case 2:
                            sx = width - 1 - x;
                            break;
                        case 3:
                            sx = width - 1 - x;
                            sy = height - 1 - y;
                            break;
                        case 4:
                            sy = height - 1 - y;
                            break;
                        case 5:
                            sx = y;
                            sy = x;
                            break;
                        // A quarter turn clockwise. For a stored 3 x 2 picture, shown as 2 x 3,
                        // the shown (0, 0) comes from the stored (0, 1), the bottom-left corner.
                        case 6:
                            sx = y;
                            sy = height - 1 - x;
                            break;
                        case 7:
                            sx = width - 1 - y;
                            sy = height - 1 - x;
                            break;
                        // A quarter turn the other way: in the same 3 x 2 picture the shown (0, 0)
                        // comes from the stored (2, 0), the top-right corner.
                        case 8:
                            sx = width - 1 - y;
                            sy = x;
                            break;
                        default:
                            break;
                    }
                    CopyPixel(picture, sx, sy, row + 3 * x);
                }
            }
        }
    }
    picture = std::move(turned);
}

}  // namespace imaging
