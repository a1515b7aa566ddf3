/*
 * Translates between display modes, style pairs and each desktop's own option by scanning one
 * constant table, whose rows are also handed out by reference. Lookups from a mode or a pair to a
 * style end in a fallback, stretch or centre, when nothing fits. Lookups from a desktop's option
 * all go through ReadBack. Row order matters: some functions pick rows by index, and the first
 * match wins where rows share a value.
 */
#include "platform/desktop/wallpaper_styles.h"

#include <array>
#include <cstring>

#include "platform/desktop/desktop_values.h"

namespace platform {
namespace {

using imaging::DisplayMode;

// Where a desktop has no such style, the nearest one it has (spanned zooms on a single screen).
constexpr std::array<WallpaperStyle, 6> kStyles{{
    {DisplayMode::Centre, {0, 0}, "centered", 1, 6, "center", "center", "center"},
    {DisplayMode::Tile, {1, 0}, "wallpaper", 2, 3, "tile", "tile", "tile"},
    {DisplayMode::Stretch, {0, 2}, "stretched", 3, 0, "stretch", "stretch", "stretch"},
    {DisplayMode::None, {0, 6}, "scaled", 4, 1, "fit", "fit", "fit"},
    {DisplayMode::None, {0, 10}, "zoom", 5, 2, "zoom", "fill", "crop"},
    {DisplayMode::None, {0, 22}, "spanned", 6, 2, "zoom", "fill", "screen"},
}};

// Kept outside kStyles because its pair 0/0 is also the centred row's: from the pair alone,
// DisplayModeForPair answers Centre.
constexpr WallpaperStyle kNoPicture{DisplayMode::None, {0, 0},        "none", 0, -1,
                                    "color",           "solid_color", "color"};

template <typename Matches>
StylePair ReadBack(Matches matches) {
    // Several rows can share an option: KDE fill mode 2 stands in both the zoom and the spanned
    // row, so it reads back as 0/10, never 0/22.
    for (const WallpaperStyle& style : kStyles) {
        if (matches(style)) return style.pair;
    }
    if (matches(kNoPicture)) return kNoPicture.pair;
    return {};
}

}  // namespace

int StylePairValue(StylePair pair, const std::string& name) {
    if (name == kTileWallpaperName) return pair.tileWallpaper;
    if (name == kWallpaperStyleName) return pair.wallpaperStyle;
    return -1;
}

std::span<const WallpaperStyle> WallpaperStyles() { return kStyles; }

const WallpaperStyle& NoPictureStyle() { return kNoPicture; }

const WallpaperStyle& SpanningStyle() { return kStyles[5]; }

const WallpaperStyle& MonitorSizedStyle() { return kStyles[3]; }

StylePair PairForDisplayMode(DisplayMode mode) {
    for (const WallpaperStyle& style : kStyles) {
        // Three rows carry None, so without the second test None would return the first of them,
        // 0/6.
        if (style.mode == mode && mode != DisplayMode::None) return style.pair;
    }
    // Recurses once at most, since the table has a Stretch row (0/2).
    return PairForDisplayMode(DisplayMode::Stretch);
}

DisplayMode DisplayModeForPair(StylePair pair) {
    for (const WallpaperStyle& style : kStyles) {
        if (style.pair == pair) return style.mode;
    }
    return DisplayMode::None;
}

DisplayMode DrawnDisplayMode(StylePair pair) {
    if (pair.tileWallpaper == 1) return DisplayMode::Tile;
    if (pair.wallpaperStyle == 2) return DisplayMode::Stretch;
    return DisplayMode::Centre;
}

const WallpaperStyle& StyleForPair(StylePair pair) {
    if (pair.tileWallpaper == 1) return kStyles[1];
    for (const WallpaperStyle& style : kStyles) {
        // The tile value asked for is not compared, so -1/10 still finds the zoom row; 0/0 and
        // -1/-1 match nothing here and end at centre.
        if (style.pair.tileWallpaper == 0 && style.pair.wallpaperStyle == pair.wallpaperStyle &&
            style.pair.wallpaperStyle != 0) {
            return style;
        }
    }
    return kStyles[0];
}

StylePair PairForGnomeOptions(const std::string& options) {
    return ReadBack([&](const WallpaperStyle& style) { return options == style.gnomeOptions; });
}

StylePair PairForXfceImageStyle(int imageStyle) {
    return ReadBack([&](const WallpaperStyle& style) { return imageStyle == style.xfceImageStyle; });
}

StylePair PairForKdeFillMode(int fillMode) {
    return ReadBack([&](const WallpaperStyle& style) { return fillMode == style.kdeFillMode; });
}

StylePair PairForPcmanfmMode(const std::string& mode) {
    return ReadBack([&](const WallpaperStyle& style) { return mode == style.pcmanfmMode; });
}

StylePair PairForLxdeMode(const std::string& mode) {
    return ReadBack([&](const WallpaperStyle& style) { return mode == style.lxdeMode; });
}

}  // namespace platform
