#pragma once
// The one table of wallpaper styles: the display-mode choice, the TileWallpaper/WallpaperStyle pair
// that the registry keeps, and each desktop's own name for the same way of showing a picture.
// Every backend and the main window translate through this table and nowhere else.

#include <span>
#include <string>

#include "imaging/geometry/screen_geometry.h"

namespace platform {

struct StylePair {
    int tileWallpaper = -1;
    int wallpaperStyle = -1;
    friend bool operator==(const StylePair&, const StylePair&) = default;
};

// The value of the pair that the [Desktop] name (desktop_values.h) names; -1 for any other name.
int StylePairValue(StylePair pair, const std::string& name);

struct WallpaperStyle {
    imaging::DisplayMode mode;  // the choice that writes this pair; None when no choice does
    StylePair pair;
    const char* gnomeOptions;  // picture-options of GNOME, Cinnamon and MATE
    int xfceImageStyle;        // xfdesktop's image-style
    int kdeFillMode;           // FillMode of Plasma's image wallpaper plugin
    const char* pcmanfmMode;   // pcmanfm-qt --wallpaper-mode
    const char* swayMode;      // sway "output * bg FILE MODE" and swaybg --mode
    const char* lxdeMode;      // pcmanfm --wallpaper-mode (LXDE's desktop)
};

// Centre, tile, stretch, then the styles that only other programs choose (scaled, zoom, spanned).
std::span<const WallpaperStyle> WallpaperStyles();
// The desktop showing no picture: the pair a removal writes, and each desktop's "none".
const WallpaperStyle& NoPictureStyle();
// One picture laid over all monitors together (spanned): how a desktop shows a picture composed
// for the whole arrangement of monitors.
const WallpaperStyle& SpanningStyle();
// A picture made for exactly one monitor's size, shown pixel for pixel: scaled to fit keeping its
// proportions, which at that size scales nothing (and stays right where a desktop scales its
// monitors), and which reads back as no display mode, so the window's own choice stays.
const WallpaperStyle& MonitorSizedStyle();

// The pair an apply writes for a display-mode choice; nothing chosen applies as stretch.
StylePair PairForDisplayMode(imaging::DisplayMode mode);
// The choice a pair read back selects: only the three pairs that a choice writes; None otherwise.
imaging::DisplayMode DisplayModeForPair(StylePair pair);
// How a desktop that draws only centre, tile and stretch shows a pair: TileWallpaper 1 tiles
// whatever the style, WallpaperStyle 2 stretches, anything else centres.
imaging::DisplayMode DrawnDisplayMode(StylePair pair);

// The row a desktop with its own options shows a pair in: TileWallpaper 1 tiles, else the row of
// that WallpaperStyle (2, 6, 10, 22), anything else centres.
const WallpaperStyle& StyleForPair(StylePair pair);

// The pair a desktop's own option reads back as; the no-picture option reads as the removal's
// pair, an unknown value as -1/-1.
StylePair PairForGnomeOptions(const std::string& options);
StylePair PairForXfceImageStyle(int imageStyle);
StylePair PairForKdeFillMode(int fillMode);
StylePair PairForPcmanfmMode(const std::string& mode);
StylePair PairForLxdeMode(const std::string& mode);

}  // namespace platform
