#include "imaging/render/arrangement.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <thread>

#include "imaging/codecs/picture_loader.h"
#include "imaging/geometry/round_even.h"
#include "imaging/geometry/screen_fit.h"
#include "imaging/geometry/wallpaper_layout.h"
#include "imaging/resample/cpu_dispatch.h"
#include "imaging/resample/smooth_stretch.h"
#include "imaging/resample/stretch_pipeline.h"
#include "imaging/resample/stretch_plan.h"

namespace imaging {

namespace {

// The settings of one call for a screen of `screen`'s size: an empty tile is only noted in
// `emptyTile`, so that the caller's handler runs once, on the caller's thread (ReportEmptyTile).
RenderSettings SettingsFor(const RenderSettings& settings, Size screen, std::atomic<bool>& emptyTile) {
    RenderSettings forScreen = settings;
    forScreen.screen = screen;
    forScreen.onEmptyTile = [&emptyTile] { emptyTile = true; };
    return forScreen;
}

void ReportEmptyTile(const RenderSettings& settings, const std::atomic<bool>& emptyTile) {
    if (emptyTile && settings.onEmptyTile) settings.onEmptyTile();
}

Size SizeOf(const Bitmap& bitmap) { return Size{bitmap.Width(), bitmap.Height()}; }

// The size of the picture fitted to `monitor` when image-size correction alone places it centred
// wholly within the monitor: then the resampler writes it straight into its place, with no
// converted picture in between. Nothing otherwise.
std::optional<Size> FittedWithin(Size picture, const RenderSettings& settings, Size monitor) {
    if (!settings.bmpSize || settings.gapFill || picture.width < 1 || picture.height < 1 ||
        (settings.mode != DisplayMode::Centre && settings.mode != DisplayMode::None)) {
        return std::nullopt;
    }
    const Size fitted = FitToScreen(picture, monitor, true).size;
    if (fitted.width > monitor.width || fitted.height > monitor.height) return std::nullopt;
    return fitted;
}

// The screen of `monitor` drawn into its rectangle of `screen`, which holds it wholly; `settings`
// are those of the monitor's size.
void DrawScreen(Bitmap& screen, Rect monitor, const Bitmap& decoded, const RenderSettings& settings,
                Rgb desktopColour) {
    if (const std::optional<Size> fitted = FittedWithin(SizeOf(decoded), settings, monitor.size)) {
        const Rect place = FillAroundCentred(screen, monitor, *fitted, desktopColour);
        SmoothStretchInto(decoded, screen, place.origin.x, place.origin.y, fitted->width, fitted->height);
        return;
    }
    const std::optional<Bitmap> converted = ConvertedWallpaper(decoded, settings);
    DrawOnMonitor(screen, monitor, converted ? *converted : decoded, settings.mode, desktopColour);
}

// The screen of a monitor of `monitor`'s size; `settings` are those of its size.
Bitmap LaidOut(const Bitmap& decoded, const RenderSettings& settings, Size monitor, Rgb desktopColour) {
    if (!FittedWithin(SizeOf(decoded), settings, monitor)) {
        std::optional<Bitmap> converted = ConvertedWallpaper(decoded, settings);
        // A picture of exactly the monitor's size (as the gap fill makes) is its own layout.
        if (converted && Size{converted->Width(), converted->Height()} == monitor)
            return std::move(*converted);
        return LayOutOnMonitor(converted ? *converted : decoded, settings.mode, monitor, desktopColour);
    }
    Bitmap screen(monitor.width, monitor.height, Bitmap::Unfilled{});
    DrawScreen(screen, Rect{Offset{0, 0}, monitor}, decoded, settings, desktopColour);
    return screen;
}

// job(0) ... job(count - 1), on as many threads as there are cores (one when the imaging work is
// held to one thread); the first failure is thrown once every job has ended.
void ForEachInParallel(std::size_t count, const std::function<void(std::size_t)>& job) {
    const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
    const std::size_t threads = ImagingThreads() < 2 ? 1 : std::min(count, cores);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) job(i);
    };
    std::exception_ptr failure;
    std::vector<std::future<void>> helpers;
    try {
        for (std::size_t t = 1; t < threads; ++t) helpers.push_back(std::async(std::launch::async, work));
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    for (std::future<void>& helper : helpers) {
        try {
            helper.get();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

// Each size of `monitors` once, in their order.
std::vector<Size> EachSizeOnce(const std::vector<Size>& monitors) {
    std::vector<Size> sizes;
    for (const Size monitor : monitors) {
        if (std::find(sizes.begin(), sizes.end(), monitor) == sizes.end()) sizes.push_back(monitor);
    }
    return sizes;
}

// The screen of each of `sizes` that `laidOut` lacks (an empty bitmap), in parallel.
void LayOutTheRest(const Bitmap& decoded, const RenderSettings& settings, const std::vector<Size>& sizes,
                   Rgb desktopColour, std::vector<Bitmap>& laidOut) {
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (laidOut[i].Empty()) missing.push_back(i);
    }
    std::atomic<bool> emptyTile{false};
    ForEachInParallel(missing.size(), [&](std::size_t k) {
        const std::size_t i = missing[k];
        laidOut[i] = LaidOut(decoded, SettingsFor(settings, sizes[i], emptyTile), sizes[i], desktopColour);
    });
    ReportEmptyTile(settings, emptyTile);
}

// The screen of each monitor from those of its size: a copy where a later monitor has the size too.
std::vector<Bitmap> OnePerMonitor(const std::vector<Size>& monitors, const std::vector<Size>& sizes,
                                  std::vector<Bitmap>& laidOut) {
    std::vector<Bitmap> screens;
    for (std::size_t k = 0; k < monitors.size(); ++k) {
        const auto i =
            static_cast<std::size_t>(std::find(sizes.begin(), sizes.end(), monitors[k]) - sizes.begin());
        const bool usedLater = std::find(monitors.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                                         monitors.end(), monitors[k]) != monitors.end();
        screens.push_back(usedLater ? laidOut[i] : std::move(laidOut[i]));
    }
    return screens;
}

// `monitors` moved so that the bounding box's corner is at (0, 0).
std::vector<Rect> PlacedInBox(const std::vector<Rect>& monitors, Rect box) {
    std::vector<Rect> placed = monitors;
    for (Rect& monitor : placed) {
        monitor.origin.x -= box.origin.x;
        monitor.origin.y -= box.origin.y;
    }
    return placed;
}

bool NoneOverlaps(const std::vector<Rect>& monitors) {
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        for (std::size_t j = i + 1; j < monitors.size(); ++j) {
            const Rect& a = monitors[i];
            const Rect& b = monitors[j];
            if (a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
                a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height) {
                return false;
            }
        }
    }
    return true;
}

// Copies the rectangle `from` of `bitmap` to `to`, both within it and apart.
void CopyArea(Bitmap& bitmap, Rect from, Offset to) {
    const std::size_t bytes = static_cast<std::size_t>(from.size.width) * 3;
    for (int y = 0; y < from.size.height; ++y) {
        std::memcpy(bitmap.Row(to.y + y) + static_cast<std::size_t>(to.x) * 3,
                    bitmap.Row(from.origin.y + y) + static_cast<std::size_t>(from.origin.x) * 3, bytes);
    }
}

void CheckScreens(const std::vector<Rect>& monitors, const std::vector<Bitmap>& screens) {
    if (screens.size() != monitors.size()) {
        throw std::invalid_argument("one screen per monitor is needed");
    }
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (Size{screens[i].Width(), screens[i].Height()} != monitors[i].size) {
            throw std::invalid_argument("a screen is not of its monitor's size");
        }
    }
}

// The edge in the preview of the desktop coordinate `at`, with the box's `start` at `offset` and
// `boxSide` pixels shown as `shownSide`.
int PreviewEdge(int at, int start, int boxSide, int shownSide, int offset) {
    return offset + RoundEven(static_cast<long double>(at - start) * shownSide / boxSide);
}

}  // namespace

Bitmap MonitorScreen(const Bitmap& decoded, const RenderSettings& settings, Size monitor, Rgb desktopColour) {
    std::atomic<bool> emptyTile{false};
    Bitmap screen = LaidOut(decoded, SettingsFor(settings, monitor, emptyTile), monitor, desktopColour);
    ReportEmptyTile(settings, emptyTile);
    return screen;
}

std::vector<Bitmap> SamePictureScreens(const Bitmap& decoded, const RenderSettings& settings,
                                       const std::vector<Size>& monitors, Rgb desktopColour) {
    const std::vector<Size> sizes = EachSizeOnce(monitors);
    std::vector<Bitmap> laidOut(sizes.size());
    LayOutTheRest(decoded, settings, sizes, desktopColour, laidOut);
    return OnePerMonitor(monitors, sizes, laidOut);
}

DecodedScreens LoadSamePictureScreens(const std::string& source, const RenderSettings& settings,
                                      const std::vector<Size>& monitors, Rgb desktopColour) {
    const std::vector<Size> sizes = EachSizeOnce(monitors);
    std::vector<Bitmap> laidOut(sizes.size());
    DecodedScreens made;
    // The first size goes along with the decoding, which takes about as long; the others follow
    // from the whole picture, in parallel.
    made.decoded = LoadPictureAlongside(source, [&](Size picture, stretch::SourceRows& rows) {
        const std::optional<Size> fitted =
            sizes.empty() ? std::nullopt : FittedWithin(picture, settings, sizes[0]);
        if (!fitted) return;
        Bitmap screen(sizes[0].width, sizes[0].height, Bitmap::Unfilled{});
        const Rect place = FillAroundCentred(screen, Rect{Offset{0, 0}, sizes[0]}, *fitted, desktopColour);
        const stretch::StretchPlan plan = stretch::MakeStretchPlan(
            picture.width, picture.height, fitted->width, fitted->height, ActiveSimdPath());
        const stretch::TargetRows target{
            screen.Row(place.origin.y) + static_cast<std::size_t>(place.origin.x) * 3, screen.RowBytes(),
            static_cast<std::size_t>(fitted->width) * 3};
        // A source that gives up has failed to decode: the loader reports it.
        if (stretch::Sweep(plan, rows, target, 0, fitted->height)) laidOut[0] = std::move(screen);
    });
    LayOutTheRest(made.decoded, settings, sizes, desktopColour, laidOut);
    made.screens = OnePerMonitor(monitors, sizes, laidOut);
    return made;
}

std::vector<Bitmap> SpannedScreens(const Bitmap& decoded, const RenderSettings& settings,
                                   const std::vector<Rect>& monitors, Rgb desktopColour) {
    if (monitors.empty()) return {};
    const Rect box = BoundingBox(monitors);
    const Bitmap whole = MonitorScreen(decoded, settings, box.size, desktopColour);
    std::vector<Bitmap> parts;
    for (const Rect& monitor : PlacedInBox(monitors, box)) {
        Bitmap part(monitor.size.width, monitor.size.height, Bitmap::Unfilled{});
        DrawBitmap(part, whole, -monitor.origin.x, -monitor.origin.y);
        parts.push_back(std::move(part));
    }
    return parts;
}

Bitmap ComposeScreens(const std::vector<Rect>& monitors, const std::vector<Bitmap>& screens, Rgb between) {
    CheckScreens(monitors, screens);
    const Rect box = BoundingBox(monitors);
    const std::vector<Rect> placed = PlacedInBox(monitors, box);
    Bitmap composed(box.size.width, box.size.height, Bitmap::Unfilled{});
    FillOutsideMonitors(composed, placed, between);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        DrawBitmap(composed, screens[i], placed[i].origin.x, placed[i].origin.y);
    }
    return composed;
}

Bitmap SamePictureComposed(const Bitmap& decoded, const RenderSettings& settings,
                           const std::vector<Rect>& monitors, Rgb desktopColour, Rgb between) {
    const Rect box = BoundingBox(monitors);
    const std::vector<Rect> placed = PlacedInBox(monitors, box);
    Bitmap composed(box.size.width, box.size.height, Bitmap::Unfilled{});
    FillOutsideMonitors(composed, placed, between);
    const bool apart = NoneOverlaps(placed);
    std::atomic<bool> emptyTile{false};
    // In the monitors' order, so that overlaps come out as ComposeScreens has them.
    for (std::size_t k = 0; k < placed.size(); ++k) {
        const Rect& monitor = placed[k];
        const auto same = std::find_if(placed.begin(), placed.begin() + static_cast<std::ptrdiff_t>(k),
                                       [&](const Rect& earlier) { return earlier.size == monitor.size; });
        // A size drawn before shows the same: copied from there, unless monitors overlap and it
        // might have been drawn over since.
        if (apart && same != placed.begin() + static_cast<std::ptrdiff_t>(k)) {
            CopyArea(composed, *same, monitor.origin);
        } else {
            DrawScreen(composed, monitor, decoded, SettingsFor(settings, monitor.size, emptyTile),
                       desktopColour);
        }
    }
    ReportEmptyTile(settings, emptyTile);
    return composed;
}

Bitmap SpannedComposed(const Bitmap& decoded, const RenderSettings& settings,
                       const std::vector<Rect>& monitors, Rgb desktopColour, Rgb between) {
    if (monitors.empty()) return Bitmap{};
    const Rect box = BoundingBox(monitors);
    Bitmap composed = MonitorScreen(decoded, settings, box.size, desktopColour);
    FillOutsideMonitors(composed, PlacedInBox(monitors, box), between);
    return composed;
}

Bitmap ArrangementPreview(const std::vector<Rect>& monitors, const std::vector<Bitmap>& screens,
                          Rgb surround) {
    CheckScreens(monitors, screens);
    Bitmap area(kPreviewWidth, kPreviewHeight, Bitmap::Unfilled{});
    area.Fill(surround);
    const Rect box = BoundingBox(monitors);
    if (box.size.width <= 0 || box.size.height <= 0) return area;
    // The box fills the area's width or its height, whichever it reaches first, and is centred.
    Size shown{kPreviewWidth, kPreviewHeight};
    if (std::int64_t{box.size.width} * kPreviewHeight >= std::int64_t{box.size.height} * kPreviewWidth) {
        shown.height = std::max(
            1, RoundEven(static_cast<long double>(box.size.height) * kPreviewWidth / box.size.width));
    } else {
        shown.width = std::max(
            1, RoundEven(static_cast<long double>(box.size.width) * kPreviewHeight / box.size.height));
    }
    const Offset offset{HalfOf(kPreviewWidth - shown.width), HalfOf(kPreviewHeight - shown.height)};
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const Rect& monitor = monitors[i];
        if (screens[i].Empty()) continue;
        const int left = PreviewEdge(monitor.origin.x, box.origin.x, box.size.width, shown.width, offset.x);
        const int top = PreviewEdge(monitor.origin.y, box.origin.y, box.size.height, shown.height, offset.y);
        const int right = PreviewEdge(monitor.origin.x + monitor.size.width, box.origin.x, box.size.width,
                                      shown.width, offset.x);
        const int bottom = PreviewEdge(monitor.origin.y + monitor.size.height, box.origin.y, box.size.height,
                                       shown.height, offset.y);
        DrawBitmap(area, SmoothStretched(screens[i], std::max(1, right - left), std::max(1, bottom - top)),
                   left, top);
    }
    return area;
}

}  // namespace imaging
