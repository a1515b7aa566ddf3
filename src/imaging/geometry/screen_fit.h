#pragma once
// The geometry that turns a picture into a screen-sized wallpaper: fitting a size to the screen,
// cropping to the screen, composing on a tiled background, and tiling. Free functions of sizes
// and bitmaps; the screen size and the display mode are parameters, read afresh by the callers.

#include <functional>

#include "imaging/bitmap.h"
#include "imaging/geometry/screen_geometry.h"

namespace imaging {

// The message TileBitmap reports when asked to repeat an empty tile; the caller shows it in an
// error box with this caption.
inline constexpr const char* kTileBitmapCaption = "TileBitmap";
inline constexpr const char* kTileBitmapEmptyText = "入力側のビットマップが割り当てられていません";

struct Fit {
    Size size;      // the fitted size, at least 1 x 1
    Offset offset;  // where the fitted picture's top-left corner sits on the screen
};

// FitToScreen: without image-size correction (`bmpSize` off) a picture that fits on the screen
// keeps its size and is centred. Otherwise a portrait or square picture gets the full screen
// height (even where that makes it wider than the screen: offset.x is then negative), a landscape
// picture the full screen width, or the full height when the width would make it too tall.
// A width or height that would round to 0 (extreme shapes) is 1.
Fit FitToScreen(Size picture, Size screen, bool bmpSize);

// CropToScreen: cuts a picture larger than the screen down to about the screen's size, keeping
// the middle (centre) or the top-left part (tile). Stretch mode leaves it alone. With no mode
// chosen (None) the middle is kept, as for centre.
void CropToScreen(Bitmap& picture, Size screen, DisplayMode mode);

// The part of a picture that CropToScreen keeps: its top-left corner and size in the picture.
// The whole picture when nothing is cut.
struct CropArea {
    Offset origin;
    Size size;
};
CropArea CropToScreenArea(Size picture, Size screen, DisplayMode mode);
// What CropToScreen would make of `picture`, as a new bitmap (the source is left as it is).
Bitmap CroppedToScreen(const Bitmap& picture, Size screen, DisplayMode mode);

// TileBitmap: covers dest from (0, 0) with copies of `tile` aligned to (0, 0) until width x height
// is covered, clipped to dest. An empty tile draws nothing and calls `onEmptyTile` (if set).
void TileBitmap(Bitmap& dest, const Bitmap& tile, int width, int height,
                const std::function<void()>& onEmptyTile);

// ComposeOnBackground: replaces `picture` by a screen-sized bitmap that holds it at `offset`,
// over the background tiled from (0, 0) when the picture is smaller than the screen in either
// direction (white otherwise, wherever the picture does not reach).
void ComposeOnBackground(Bitmap& picture, const Bitmap& background, Offset offset, Size screen,
                         const std::function<void()>& onEmptyTile);

// Copies the whole of `source` onto `dest` with its top-left corner at (x, y), clipped to dest.
void DrawBitmap(Bitmap& dest, const Bitmap& source, int x, int y);

}  // namespace imaging
