#include "imaging/geometry/wallpaper_layout.h"

#include <algorithm>
#include <cstring>

#include "imaging/geometry/round_even.h"
#include "imaging/geometry/screen_fit.h"
#include "imaging/resample/smooth_stretch.h"

namespace imaging {

namespace {

// The picture's top-left corner on a monitor of `area`'s size when centred there: the same halving
// as the screen fitting; a larger picture gets negative offsets.
Offset CentredAt(Size picture, Size area) {
    return Offset{HalfOf(area.width - picture.width), HalfOf(area.height - picture.height)};
}

int Right(Rect rect) { return rect.origin.x + rect.size.width; }
int Bottom(Rect rect) { return rect.origin.y + rect.size.height; }
bool IsEmpty(Rect rect) { return rect.size.width <= 0 || rect.size.height <= 0; }

// The rectangle both cover; empty (0 x 0) when they do not meet.
Rect Intersection(Rect a, Rect b) {
    const int left = std::max(a.origin.x, b.origin.x);
    const int top = std::max(a.origin.y, b.origin.y);
    const int right = std::min(Right(a), Right(b));
    const int bottom = std::min(Bottom(a), Bottom(b));
    if (right <= left || bottom <= top) return Rect{};
    return Rect{Offset{left, top}, Size{right - left, bottom - top}};
}

Rect Whole(const Bitmap& bitmap) { return Rect{Offset{0, 0}, Size{bitmap.Width(), bitmap.Height()}}; }

std::uint8_t* At(Bitmap& bitmap, int x, int y) { return bitmap.Row(y) + static_cast<std::size_t>(x) * 3; }

// Pixels [from, to) of row y in `colour`: one pixel written, then copies of what is written, twice
// as many each time.
void FillSpan(Bitmap& bitmap, int y, int from, int to, Rgb colour) {
    if (to <= from) return;
    std::uint8_t* start = At(bitmap, from, y);
    start[0] = colour.blue;
    start[1] = colour.green;
    start[2] = colour.red;
    const std::size_t bytes = static_cast<std::size_t>(to - from) * 3;
    for (std::size_t done = 3; done < bytes; done *= 2) {
        std::memcpy(start + done, start, std::min(done, bytes - done));
    }
}

// `rect` (within the bitmap) in `colour`: its first row filled, the others copied from it.
void FillRect(Bitmap& bitmap, Rect rect, Rgb colour) {
    if (IsEmpty(rect)) return;
    FillSpan(bitmap, rect.origin.y, rect.origin.x, Right(rect), colour);
    const std::uint8_t* first = At(bitmap, rect.origin.x, rect.origin.y);
    for (int y = rect.origin.y + 1; y < Bottom(rect); ++y) {
        std::memcpy(At(bitmap, rect.origin.x, y), first, static_cast<std::size_t>(rect.size.width) * 3);
    }
}

// `clip` (within the bitmap) in `colour` except for `hole` (within `clip`, or empty).
void FillAround(Bitmap& bitmap, Rect clip, Rect hole, Rgb colour) {
    if (IsEmpty(hole)) {
        FillRect(bitmap, clip, colour);
        return;
    }
    const int top = hole.origin.y;
    const int bottom = Bottom(hole);
    FillRect(bitmap, Rect{clip.origin, Size{clip.size.width, top - clip.origin.y}}, colour);
    FillRect(bitmap, Rect{Offset{clip.origin.x, bottom}, Size{clip.size.width, Bottom(clip) - bottom}},
             colour);
    FillRect(bitmap, Rect{Offset{clip.origin.x, top}, Size{hole.origin.x - clip.origin.x, hole.size.height}},
             colour);
    FillRect(bitmap, Rect{Offset{Right(hole), top}, Size{Right(clip) - Right(hole), hole.size.height}},
             colour);
}

// The pixels of `source` placed with its top-left corner at `corner`, only within `clip` (which
// lies within the bitmap).
void CopyWithin(Bitmap& bitmap, Rect clip, const Bitmap& source, Offset corner) {
    const Rect drawn = Intersection(clip, Rect{corner, Size{source.Width(), source.Height()}});
    if (IsEmpty(drawn)) return;
    const std::size_t bytes = static_cast<std::size_t>(drawn.size.width) * 3;
    for (int y = drawn.origin.y; y < Bottom(drawn); ++y) {
        std::memcpy(At(bitmap, drawn.origin.x, y),
                    source.Row(y - corner.y) + static_cast<std::size_t>(drawn.origin.x - corner.x) * 3,
                    bytes);
    }
}

// Copies of `tile` side by side from `corner` on, only within `clip` (within the bitmap).
void TileWithin(Bitmap& bitmap, Rect clip, const Bitmap& tile, Offset corner) {
    const int tw = tile.Width();
    const int th = tile.Height();
    for (int y = clip.origin.y; y < Bottom(clip); ++y) {
        const std::uint8_t* row = tile.Row((y - corner.y) % th);
        int x = clip.origin.x;
        while (x < Right(clip)) {
            const int inTile = (x - corner.x) % tw;
            const int count = std::min(tw - inTile, Right(clip) - x);
            std::memcpy(At(bitmap, x, y), row + static_cast<std::size_t>(inTile) * 3,
                        static_cast<std::size_t>(count) * 3);
            x += count;
        }
    }
}

// `part` (the rectangle `shown` of a picture of `picture`'s size) laid out on `monitor` of
// `screen`, cut at the screen's edges.
void DrawPart(Bitmap& screen, Rect monitor, const Bitmap& part, Rect shown, Size picture, DisplayMode mode,
              Rgb desktopColour) {
    const Rect clip = Intersection(monitor, Whole(screen));
    if (IsEmpty(clip)) return;
    if (part.Empty()) {
        FillRect(screen, clip, desktopColour);
        return;
    }
    switch (mode) {
        case DisplayMode::Stretch:
            // ShownPart keeps the whole picture for a stretch.
            if (Size{part.Width(), part.Height()} == monitor.size) {
                CopyWithin(screen, clip, part, monitor.origin);
            } else {
                CopyWithin(screen, clip, SmoothStretched(part, monitor.size.width, monitor.size.height),
                           monitor.origin);
            }
            break;
        case DisplayMode::Tile:
            // The part starts at the picture's corner; where it is cut, the monitor ends first.
            TileWithin(screen, clip, part, monitor.origin);
            break;
        case DisplayMode::Centre:
        case DisplayMode::None: {
            const Offset at = CentredAt(picture, monitor.size);
            const Offset corner{monitor.origin.x + at.x + shown.origin.x,
                                monitor.origin.y + at.y + shown.origin.y};
            FillAround(screen, clip, Intersection(clip, Rect{corner, Size{part.Width(), part.Height()}}),
                       desktopColour);
            CopyWithin(screen, clip, part, corner);
            break;
        }
    }
}

std::vector<Rect> MonitorsOrScreen(Size screen, const std::vector<Rect>& monitors) {
    return monitors.empty() ? std::vector<Rect>{Rect{Offset{0, 0}, screen}} : monitors;
}

}  // namespace

Bitmap LayOutOnMonitor(const Bitmap& picture, DisplayMode mode, Size area, Rgb desktopColour) {
    Bitmap result(area.width, area.height, Bitmap::Unfilled{});
    DrawOnMonitor(result, Whole(result), picture, mode, desktopColour);
    return result;
}

void DrawOnMonitor(Bitmap& screen, Rect monitor, const Bitmap& picture, DisplayMode mode, Rgb desktopColour) {
    DrawPart(screen, monitor, picture, Whole(picture), Size{picture.Width(), picture.Height()}, mode,
             desktopColour);
}

Rect FillAroundCentred(Bitmap& screen, Rect monitor, Size picture, Rgb desktopColour) {
    const Offset at = CentredAt(picture, monitor.size);
    const Rect place{Offset{monitor.origin.x + at.x, monitor.origin.y + at.y}, picture};
    const Rect clip = Intersection(monitor, Whole(screen));
    FillAround(screen, clip, Intersection(clip, place), desktopColour);
    return place;
}

Rect BoundingBox(const std::vector<Rect>& monitors) {
    if (monitors.empty()) return Rect{};
    int left = monitors.front().origin.x;
    int top = monitors.front().origin.y;
    int right = left;
    int bottom = top;
    for (const Rect& monitor : monitors) {
        left = std::min(left, monitor.origin.x);
        top = std::min(top, monitor.origin.y);
        right = std::max(right, Right(monitor));
        bottom = std::max(bottom, Bottom(monitor));
    }
    return Rect{Offset{left, top}, Size{right - left, bottom - top}};
}

void FillOutsideMonitors(Bitmap& screen, const std::vector<Rect>& monitors, Rgb colour) {
    std::vector<Rect> byLeft;
    for (const Rect& monitor : monitors) {
        const Rect inside = Intersection(monitor, Whole(screen));
        if (!IsEmpty(inside)) byLeft.push_back(inside);
    }
    std::sort(byLeft.begin(), byLeft.end(), [](Rect a, Rect b) { return a.origin.x < b.origin.x; });
    for (int y = 0; y < screen.Height(); ++y) {
        int x = 0;  // the pixels left of x are covered or filled
        for (const Rect& monitor : byLeft) {
            if (y < monitor.origin.y || y >= Bottom(monitor)) continue;
            FillSpan(screen, y, x, monitor.origin.x, colour);
            x = std::max(x, Right(monitor));
        }
        FillSpan(screen, y, x, screen.Width(), colour);
    }
}

Bitmap LayOutOnMonitors(const Bitmap& picture, DisplayMode mode, Size screen,
                        const std::vector<Rect>& monitors, Rgb desktopColour) {
    const Size size{picture.Width(), picture.Height()};
    return LayOutPartOnMonitors(picture, Rect{Offset{0, 0}, size}, size, mode, screen, monitors,
                                desktopColour);
}

Rect ShownPart(Size picture, DisplayMode mode, Size screen, const std::vector<Rect>& monitors) {
    const Rect whole{Offset{0, 0}, picture};
    if (mode == DisplayMode::Stretch || picture.width <= 0 || picture.height <= 0) return whole;
    int left = picture.width;
    int top = picture.height;
    int right = 0;
    int bottom = 0;
    for (const Rect& monitor : MonitorsOrScreen(screen, monitors)) {
        const Size area = monitor.size;
        // Tiles start at the monitor's corner; a centred picture is seen from minus its offset on.
        const Offset at = mode == DisplayMode::Tile ? Offset{0, 0} : CentredAt(picture, area);
        left = std::min(left, std::max(0, -at.x));
        top = std::min(top, std::max(0, -at.y));
        right = std::max(right, std::min(picture.width, area.width - at.x));
        bottom = std::max(bottom, std::min(picture.height, area.height - at.y));
    }
    if (right <= left || bottom <= top) return Rect{Offset{0, 0}, Size{0, 0}};
    return Rect{Offset{left, top}, Size{right - left, bottom - top}};
}

Bitmap LayOutPartOnMonitors(const Bitmap& part, Rect shown, Size picture, DisplayMode mode, Size screen,
                            const std::vector<Rect>& monitors, Rgb desktopColour) {
    Bitmap result(screen.width, screen.height, Bitmap::Unfilled{});
    const std::vector<Rect> areas = MonitorsOrScreen(screen, monitors);
    FillOutsideMonitors(result, areas, desktopColour);
    for (const Rect& monitor : areas) {
        DrawPart(result, monitor, part, shown, picture, mode, desktopColour);
    }
    return result;
}

}  // namespace imaging
