/*
 * Splits the work into pure size calculations (FitToScreen, CropToScreenArea) and the bitmap
 * operations that apply such results. Cropping, tiling and drawing all end in CopyRect, which does
 * the clipping, so their callers may pass negative or overhanging positions. Pixels are copied one
 * to one here; FitToScreen only reports a size, and no scaling takes place.
 */
#include "imaging/geometry/screen_fit.h"

#include <algorithm>
#include <cstring>

#include "imaging/geometry/round_even.h"

namespace imaging {

namespace {

// The ratio first, then the product, then one rounding.
int Scaled(int screenSide, int numerator, int denominator) {
    return RoundEven(screenSide *
                     (static_cast<long double>(numerator) / static_cast<long double>(denominator)));
}

// Copies a w x h rectangle of `source` at (sx, sy) to `dest` at (dx, dy), clipped to both.
void CopyRect(Bitmap& dest, int dx, int dy, const Bitmap& source, int sx, int sy, int w, int h) {
    // The bounds are relative to the rectangle, so one range serves both bitmaps. A source 10 wide
    // drawn at dx = -3 gets left = 3, and its columns 3 to 9 land in dest from column 0.
    const int left = std::max({0, -dx, -sx});
    const int top = std::max({0, -dy, -sy});
    const int right = std::min({w, dest.Width() - dx, source.Width() - sx});
    const int bottom = std::min({h, dest.Height() - dy, source.Height() - sy});
    if (left >= right || top >= bottom) {
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(right - left) * 3;
    for (int y = top; y < bottom; ++y) {
        // dest and source may be the same bitmap, as in TileBitmap, and memmove allows overlapping
        // ranges.
        std::memmove(dest.Row(dy + y) + static_cast<std::size_t>(dx + left) * 3,
                     source.Row(sy + y) + static_cast<std::size_t>(sx + left) * 3, bytes);
    }
}

}  // namespace

Fit FitToScreen(Size picture, Size screen, bool bmpSize) {
    const int w0 = picture.width;
    const int h0 = picture.height;
    Fit fit{picture, Offset{}};
    if (!bmpSize && w0 <= screen.width && h0 <= screen.height) {
        fit.offset = Offset{HalfOf(screen.width - w0), HalfOf(screen.height - h0)};
        return fit;
    }
    if (h0 >= w0) {
        // The width is not limited here: a square picture on a 1080 x 1920 screen becomes 1920 x
        // 1920 with offset.x = -420.
        fit.size = Size{std::max(1, Scaled(screen.height, w0, h0)), screen.height};
        fit.offset.x = HalfOf(screen.width - fit.size.width);
        return fit;
    }
    fit.size = Size{screen.width, std::max(1, Scaled(screen.width, h0, w0))};
    // A 1600 x 1200 picture on a 1920 x 1080 screen would be 1440 high at full width, so the other
    // branch makes it 1440 x 1080 with offset.x = 240.
    if (fit.size.height < screen.height) {
        fit.offset.y = HalfOf(screen.height - fit.size.height);
    } else {
        fit.size = Size{std::max(1, Scaled(screen.height, w0, h0)), screen.height};
        fit.offset.x = HalfOf(screen.width - fit.size.width);
    }
    return fit;
}

CropArea CropToScreenArea(Size picture, Size screen, DisplayMode mode) {
    const int w = picture.width;
    const int h = picture.height;
    if (mode == DisplayMode::Stretch || (w <= screen.width && h <= screen.height)) {
        return CropArea{Offset{}, picture};
    }
    // The same rounded margin comes off both sides, so an odd excess misses the screen size by
    // one: with a screen height of 1080, 1085 rows give a margin of 2 and keep 1081, while 1087
    // give 4 and keep 1079.
    const int my = h > screen.height ? HalfOf(h - screen.height) : 0;
    const int mx = w > screen.width ? HalfOf(w - screen.width) : 0;
    const Size kept{w - 2 * mx, h - 2 * my};
    return mode == DisplayMode::Tile ? CropArea{Offset{}, kept} : CropArea{Offset{mx, my}, kept};
}

Bitmap CroppedToScreen(const Bitmap& picture, Size screen, DisplayMode mode) {
    const CropArea area = CropToScreenArea(Size{picture.Width(), picture.Height()}, screen, mode);
    // Also true for a picture just one pixel over the screen, as half of 1 rounds to 0 and nothing
    // is cut.
    if (area.size == Size{picture.Width(), picture.Height()}) {
        return picture;
    }
    Bitmap cropped(area.size.width, area.size.height, Bitmap::Unfilled{});
    CopyRect(cropped, 0, 0, picture, area.origin.x, area.origin.y, area.size.width, area.size.height);
    return cropped;
}

void CropToScreen(Bitmap& picture, Size screen, DisplayMode mode) {
    // Compared first so that an uncut picture is not copied onto itself.
    if (CropToScreenArea(Size{picture.Width(), picture.Height()}, screen, mode).size !=
        Size{picture.Width(), picture.Height()}) {
        picture = CroppedToScreen(picture, screen, mode);
    }
}

void TileBitmap(Bitmap& dest, const Bitmap& tile, int width, int height,
                const std::function<void()>& onEmptyTile) {
    const int tw = tile.Width();
    const int th = tile.Height();
    // A zero side has to leave here, because the loops below advance by tw and th and would not
    // end.
    if (tw == 0 || th == 0) {
        if (onEmptyTile) {
            onEmptyTile();
        }
        return;
    }
    // Tiles one by one along the top only; the rest is copies of that band.
    for (int x = 0; x < width; x += tw) {
        DrawBitmap(dest, tile, x, 0);
    }
    // Rows 0 to th - 1 are the source and the targets start at th, so no band overwrites what it
    // copies from. With th = 300 and a dest 1080 high, the band at 900 is clipped to 180 rows.
    for (int y = th; y < height; y += th) {
        CopyRect(dest, 0, y, dest, 0, 0, dest.Width(), th);
    }
}

void ComposeOnBackground(Bitmap& picture, const Bitmap& background, Offset offset, Size screen,
                         const std::function<void()>& onEmptyTile) {
    Bitmap composed(screen.width, screen.height);
    if (picture.Width() < screen.width || picture.Height() < screen.height) {
        // If the background is empty, the callback runs and the picture is still drawn, on the
        // plain canvas.
        TileBitmap(composed, background, screen.width, screen.height, onEmptyTile);
    }
    // The picture is drawn before it is replaced, since it is both the source here and the result
    // below.
    DrawBitmap(composed, picture, offset.x, offset.y);
    picture = std::move(composed);
}

void DrawBitmap(Bitmap& dest, const Bitmap& source, int x, int y) {
    CopyRect(dest, x, y, source, 0, 0, source.Width(), source.Height());
}

}  // namespace imaging
