#pragma once
// The [Desktop] values that the program reads and writes through the desktop service, by the
// names the registry key and Win.ini give them, and the text of Wallpaper while no picture shows.

#include <string>

namespace platform {

// The picture's path.
inline constexpr const char* kWallpaperName = "Wallpaper";
// The style pair (wallpaper_styles.h): 1 tiles; 0, 2, 6, 10 and 22 say how a single picture shows.
inline constexpr const char* kTileWallpaperName = "TileWallpaper";
inline constexpr const char* kWallpaperStyleName = "WallpaperStyle";

// "(なし)" marks "no wallpaper" everywhere.
inline constexpr const char* kNoWallpaper = "(なし)";

// What Wallpaper reads after the hand-over of bmpPath ("" takes the picture away).
inline std::string HandedOverWallpaper(const std::string& bmpPath) {
    return bmpPath.empty() ? kNoWallpaper : bmpPath;
}

}  // namespace platform
