#pragma once
// How the [Desktop] values map to the keys of GNOME's org.gnome.desktop.background.

#include <optional>
#include <string>

#include "imaging/bitmap.h"

namespace platform {

struct StylePair {
    int tileWallpaper = -1;
    int wallpaperStyle = -1;
};

// The picture-options for a style pair: TileWallpaper 1 tiles ("wallpaper"), else WallpaperStyle
// 2 stretches, 6 scales, 10 zooms, 22 spans, and anything else centres.
std::string PictureOptionsForPair(StylePair pair);

// The pair a picture-options value reads back as: centered 0/0, wallpaper 1/0, stretched 0/2, and
// pairs that select no display mode for scaled 0/6, zoom 0/10, spanned 0/22. "none" (no picture)
// reads as 0/0, the pair a removal writes; an unknown value as -1/-1.
StylePair PairForPictureOptions(const std::string& options);

// GSettings colours: "#rgb", "#rrggbb" or "#rrrrggggbbbb"; nothing for anything else.
std::optional<imaging::Rgb> ParseColour(const std::string& text);

}  // namespace platform
