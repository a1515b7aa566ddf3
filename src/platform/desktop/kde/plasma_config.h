#pragma once
// Reading the shell's containment file (plasma-org.kde.plasma.desktop-appletsrc): which wallpaper
// the desktop shows. The file is KConfig text: "[Containments][N]" groups, key=value lines with
// KConfig's escapes.

#include <optional>
#include <string>

namespace platform {

struct PlasmaWallpaper {
    std::string plugin;                 // wallpaperplugin: org.kde.image, org.kde.color, …
    std::string image;                  // Image of the org.kde.image plugin, as written (usually a file URL)
    std::optional<int> fillMode;        // FillMode; nothing when the plugin's default holds
    std::optional<std::string> colour;  // Color ("r,g,b"); nothing when the default holds
    friend bool operator==(const PlasmaWallpaper&, const PlasmaWallpaper&) = default;
};

// The wallpaper of the desktop containment on the first screen (lastScreen 0, else the first
// desktop containment); nothing when the file holds no desktop containment.
std::optional<PlasmaWallpaper> ShownPlasmaWallpaper(const std::string& appletsrc);

// A KConfig value with its escapes undone (\\ \n \t \r \s \xNN).
std::string UnescapeKConfigValue(const std::string& value);

}  // namespace platform
