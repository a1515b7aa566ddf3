#pragma once
// What a display shows, for tests of real desktops: the root window's pixels (desktop windows
// included), and a test picture whose quadrants tell centred, tiled and stretched apart.

#include <array>
#include <string>

#include "imaging/bitmap.h"
#include "imaging/geometry/screen_geometry.h"

namespace testsupport {

// The whole screen of the display; an empty bitmap when it cannot be read.
imaging::Bitmap ScreenShot(const std::string& display);

// Quadrants of a picture: red | green over blue | yellow.
inline constexpr imaging::Rgb kQuadrantColours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
// Writes a 320 x 240 BMP of the four quadrants.
void WriteQuadrantBmp(const std::string& path);

// Where each display mode puts the quadrants of the 320 x 240 picture on a screen of that size:
// checks a point inside each quadrant (and a gap or a second tile); an empty text means it shows,
// else it says which point is wrong.
std::string QuadrantsShown(const imaging::Bitmap& screen, int displayMode);
// Waits until the display shows the quadrants in that mode (a desktop may take a moment to draw);
// the last difference when it never does.
std::string WaitForQuadrants(const std::string& display, int displayMode);

// Four colours, one for each quadrant: top left, top right, bottom left, bottom right.
using QuadrantColours = std::array<imaging::Rgb, 4>;
// A picture of that size in those quadrant colours.
imaging::Bitmap QuadrantPicture(imaging::Size size, const QuadrantColours& colours);
// Whether `area` of the screen shows those quadrant colours (a probe at the centre of each of its
// quadrants); an empty text means it does, else it says which probe saw what.
std::string QuadrantsShownIn(const imaging::Bitmap& screen, imaging::Rect area,
                             const QuadrantColours& colours);

}  // namespace testsupport
