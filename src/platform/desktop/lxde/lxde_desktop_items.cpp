/*
 * Picks the wallpaper, its mode and the desktop colour out of a desktop-items text in one pass
 * over the lines, remembering only whether the current group is "*".
 */
#include "platform/desktop/lxde/lxde_desktop_items.h"

#include <sstream>

namespace platform {
namespace {

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

DesktopFileManager::Settings ParseLxdeDesktopItems(const std::string& text) {
    DesktopFileManager::Settings settings;
    std::istringstream lines(text);
    bool inGroup = false;
    for (std::string line; std::getline(lines, line);) {
        // Values are not trimmed, so the '\r' of a CRLF line end would stay in the picture's path.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string trimmed = Trimmed(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        if (trimmed[0] == '[') {
            inGroup = trimmed == "[*]";
            continue;
        }
        const std::size_t equals = line.find('=');
        // The first '=' splits the line, so a value may hold more of them: "wallpaper=/p/a=b.jpg"
        // gives "/p/a=b.jpg".
        if (!inGroup || equals == std::string::npos) continue;
        const std::string key = Trimmed(line.substr(0, equals));
        // pcmanfm writes "key=value" with the value as it is, neither quoted nor escaped.
        const std::string value = line.substr(equals + 1);
        // A key that comes twice keeps its last value.
        if (key == "wallpaper") settings.wallpaper = value;
        if (key == "wallpaper_mode") settings.mode = value;
        if (key == "desktop_bg") settings.colour = value;
    }
    return settings;
}

}  // namespace platform
