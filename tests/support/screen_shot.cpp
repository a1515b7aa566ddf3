/*
 * Checks what a desktop really shows as its wallpaper, using a picture of four coloured quadrants.
 * One part writes or builds the picture, another copies the X root window into a bitmap, and the
 * checks compare sample pixels with the expected colours. They answer with text: empty means a
 * match, anything else says where the screen differs. WaitForQuadrants joins the parts, taking new
 * shots until the check is content or the time is up.
 */
#include "support/screen_shot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <vector>

#include "imaging/codecs/bmp_writer.h"
#include "support/poll.h"

namespace testsupport {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A difference of 39 in each channel still matches; 40 in one of them does not.
bool Near(imaging::Rgb a, imaging::Rgb b) {
    return std::abs(a.red - b.red) < 40 && std::abs(a.green - b.green) < 40 && std::abs(a.blue - b.blue) < 40;
}

std::string Describe(imaging::Rgb c) {
    // Appended piece by piece: GCC 12 at -O3 misreads a chain of operator+ as an overlapping copy.
    std::string text = "(";
    for (const int value : {c.red, c.green, c.blue}) {
        if (text.size() > 1) text += ',';
        text += std::to_string(value);
    }
    return text + ')';
}

}  // namespace

// An empty bitmap means that the display could not be opened or its image not read.
imaging::Bitmap ScreenShot(const std::string& display) {
    ::Display* x = XOpenDisplay(display.c_str());
    if (!x) return {};
    const Window root = XDefaultRootWindow(x);
    XWindowAttributes attributes{};
    XGetWindowAttributes(x, root, &attributes);
    imaging::Bitmap shot;
    if (XImage* image = XGetImage(x, root, 0, 0, attributes.width, attributes.height, ~0UL, ZPixmap)) {
        shot = imaging::Bitmap(attributes.width, attributes.height);
        for (int y = 0; y < attributes.height; ++y) {
            for (int x0 = 0; x0 < attributes.width; ++x0) {
                const unsigned long pixel = XGetPixel(image, x0, y);
                // Takes red from bits 16 to 23, green from 8 to 15 and blue from the lowest 8:
                // 0x123456 gives 0x12, 0x34, 0x56.
                shot.SetPixel(x0, y,
                              {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                               static_cast<std::uint8_t>(pixel)});
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(x);
    return shot;
}

void WriteQuadrantBmp(const std::string& path) {
    imaging::Bitmap picture(kWidth, kHeight);
    // Quadrants count from the top left, row by row. Pixel 200,50 lies right of 160 and above 120,
    // so its index is 0 + 1 = 1.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            picture.SetPixel(x, y, kQuadrantColours[(y < kHeight / 2 ? 0 : 2) + (x < kWidth / 2 ? 0 : 1)]);
    }
    imaging::WriteBmpFile(picture, path);
}

std::string QuadrantsShown(const imaging::Bitmap& screen, int displayMode) {
    if (screen.Empty()) return "no screen";
    const int w = screen.Width();
    const int h = screen.Height();
    struct Point {
        int x;
        int y;
        int quadrant;  // -1: anything but the picture's colours
    };
    std::vector<Point> points;
    if (displayMode == 0) {  // centred at its own size
        const int left = (w - kWidth) / 2;
        const int top = (h - kHeight) / 2;
        // The samples lie 40 pixels inside the picture's corners (320 - 40 = 280, 240 - 40 = 200).
        // On a 1024 x 768 screen the picture starts at 352,264, and the last point, 176,132, lies
        // in the gap beside it. The screen must be larger than the picture for that gap to exist.
        points = {{left + 40, top + 40, 0},
                  {left + 280, top + 40, 1},
                  {left + 40, top + 200, 2},
                  {left + 280, top + 200, 3},
                  {left / 2, top / 2, -1}};
    } else if (displayMode == 1) {
        // Tiled, from wherever the desktop starts its grid: the screen repeats every picture width
        // and height, and every colour of the picture is there.
        bool seenColour[4] = {};
        // The bottom tenth is left out: a panel may cover it.
        for (int y = 30; y + kHeight < h - h / 10; y += 37) {
            // Both loop limits keep the comparison pixel, one picture width or height further on,
            // inside the screen.
            for (int x = 30; x + kWidth < w; x += 41) {
                const imaging::Rgb seen = screen.Pixel(x, y);
                if (!Near(seen, screen.Pixel(x + kWidth, y)) || !Near(seen, screen.Pixel(x, y + kHeight)))
                    return "no repeat at " + std::to_string(x) + "," + std::to_string(y);
                for (int q = 0; q < 4; ++q) seenColour[q] = seenColour[q] || Near(seen, kQuadrantColours[q]);
            }
        }
        // A screen of one plain colour repeats as well, so the repeat alone proves nothing. This
        // also catches a screen too small for the loops to run.
        for (bool seen : seenColour) {
            if (!seen) return "a quadrant's colour is missing from the tiles";
        }
    } else {  // stretched over the whole screen
        // On 1024 x 768 the samples are 128,96, 896,96, 128,672 and 896,672, one in each quarter
        // of the screen.
        points = {{w / 8, h / 8, 0}, {w * 7 / 8, h / 8, 1}, {w / 8, h * 7 / 8, 2}, {w * 7 / 8, h * 7 / 8, 3}};
    }
    // Tiled mode has left the list empty and passes straight through.
    for (const Point& p : points) {
        const imaging::Rgb seen = screen.Pixel(p.x, p.y);
        if (p.quadrant >= 0 && !Near(seen, kQuadrantColours[p.quadrant])) {
            return "at " + std::to_string(p.x) + "," + std::to_string(p.y) + " " + Describe(seen);
        }
        if (p.quadrant == -1) {
            for (const imaging::Rgb& colour : kQuadrantColours) {
                if (Near(seen, colour)) return "picture colour in the gap " + Describe(seen);
            }
        }
    }
    return {};
}

// With an odd size the halves round down and the extra column or row goes to the right or bottom:
// a width of 5 gives 2 columns left and 3 right.
imaging::Bitmap QuadrantPicture(imaging::Size size, const QuadrantColours& colours) {
    imaging::Bitmap picture(size.width, size.height);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x)
            picture.SetPixel(x, y, colours[(y < size.height / 2 ? 0 : 2) + (x < size.width / 2 ? 0 : 1)]);
    }
    return picture;
}

// Samples the middle of each quarter of the area and collects every mismatch, where QuadrantsShown
// stops at the first. An area at 1024,0 of 768 x 1024 is read at x 1216 and 1600 and at y 256 and
// 768.
std::string QuadrantsShownIn(const imaging::Bitmap& screen, imaging::Rect area,
                             const QuadrantColours& colours) {
    std::string mismatch;
    for (int q = 0; q < 4; ++q) {
        const int x = area.origin.x + area.size.width * (q % 2 == 0 ? 1 : 3) / 4;
        const int y = area.origin.y + area.size.height * (q < 2 ? 1 : 3) / 4;
        // A point beyond the right or bottom edge counts as a mismatch and is not read.
        if (x >= screen.Width() || y >= screen.Height()) {
            mismatch += " " + std::to_string(x) + "," + std::to_string(y) + " off the screen";
            continue;
        }
        const imaging::Rgb seen = screen.Pixel(x, y);
        if (!Near(seen, colours[q]))
            mismatch += " " + std::to_string(x) + "," + std::to_string(y) + "=" + Describe(seen);
    }
    return mismatch;
}

std::string WaitForQuadrants(const std::string& display, int displayMode) {
    std::string difference;
    // Each try overwrites the difference, so after the deadline the caller gets the one from the
    // last shot.
    WaitUntil([&] { return (difference = QuadrantsShown(ScreenShot(display), displayMode)).empty(); },
              kComponentDeadline, std::chrono::milliseconds(100));
    return difference;
}

}  // namespace testsupport
