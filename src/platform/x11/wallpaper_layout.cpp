/*
 * Builds the screen-sized image of a wallpaper for one of three layouts. The result starts filled
 * with the desktop colour, which stays visible wherever a centred picture does not reach.
 */
#include "platform/x11/wallpaper_layout.h"

#include <algorithm>
#include <cstring>

#include "imaging/geometry/round_even.h"
#include "imaging/resample/smooth_stretch.h"

namespace platform {

imaging::Bitmap LayOutWallpaper(imaging::Bitmap picture, imaging::DisplayMode layout, imaging::Size screen,
                                imaging::Rgb desktopColour) {
    imaging::Bitmap result(screen.width, screen.height);
    result.Fill(desktopColour);
    if (picture.Empty() || result.Empty()) return result;

    // The picture came by value, so it is scaled in place and handed back.
    if (layout == imaging::DisplayMode::Stretch) {
        imaging::SmoothStretch(picture, screen.width, screen.height);
        return picture;
    }
    if (layout == imaging::DisplayMode::Tile) {
        for (int y = 0; y < screen.height; ++y) {
            const std::uint8_t* source = picture.Row(y % picture.Height());
            std::uint8_t* target = result.Row(y);
            // The last copy is cut to fit: with rows of 300 and 750 bytes, copies start at 0, 300
            // and 600, and the last takes 150.
            for (std::size_t x = 0; x < result.RowBytes(); x += picture.RowBytes()) {
                std::memcpy(target + x, source, std::min(picture.RowBytes(), result.RowBytes() - x));
            }
        }
        return result;
    }
    // Centred with the same halving as the screen fitting; a picture larger than the screen gets
    // negative offsets and is cut at the edges.
    const int left = imaging::RoundEven((static_cast<long double>(screen.width) - picture.Width()) / 2);
    const int top = imaging::RoundEven((static_cast<long double>(screen.height) - picture.Height()) / 2);
    // Screen 1000 wide, picture 1200: left is -100, the target runs from 0 to 1000, and the source
    // starts at its pixel 100. The factor 3 below is the bytes of a pixel.
    const int firstX = std::max(0, left);
    const int lastX = std::min(screen.width, left + picture.Width());
    if (firstX >= lastX) return result;
    for (int y = std::max(0, top); y < std::min(screen.height, top + picture.Height()); ++y) {
        std::memcpy(result.Row(y) + static_cast<std::size_t>(firstX) * 3,
                    picture.Row(y - top) + static_cast<std::size_t>(firstX - left) * 3,
                    static_cast<std::size_t>(lastX - firstX) * 3);
    }
    return result;
}

}  // namespace platform
