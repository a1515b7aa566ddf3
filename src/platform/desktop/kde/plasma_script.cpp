/*
 * Builds the JavaScript that KdeDesktop hands to the shell: values come first as variables, then a
 * fixed loop over desktops() uses them. Text values enter through JavaScriptString and numbers
 * through std::to_string; the rest of each script is constant.
 */
#include "platform/desktop/kde/plasma_script.h"

#include <QString>
#include <cstdio>

namespace platform {

std::string JavaScriptString(const std::string& text) {
    std::string literal = "\"";
    for (const QChar character : QString::fromStdString(text)) {
        const char16_t unit = character.unicode();
        const bool plain = (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
                           (unit >= u'0' && unit <= u'9') || unit == u'/' || unit == u'.' || unit == u'_' ||
                           unit == u'-' || unit == u':' || unit == u'%';
        if (plain) {
            literal += static_cast<char>(unit);
        } else {
            char escape[7];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
            literal += escape;
        }
    }
    return literal + "\"";
}

std::string ShowPictureScript(const std::string& url, int fillMode) {
    // In the loop, currentConfigGroup has to be set before writeConfig, which writes into the
    // group selected at that moment.
    return "var image = " + JavaScriptString(url) + ";\n" + "var fillMode = " + std::to_string(fillMode) +
           ";\n" +
           R"(var all = desktops();
for (var i = 0; i < all.length; i++) {
    var d = all[i];
    d.wallpaperPlugin = "org.kde.image";
    d.currentConfigGroup = ["Wallpaper", "org.kde.image", "General"];
    d.writeConfig("Image", image);
    d.writeConfig("FillMode", fillMode);
}
)";
}

std::string ShowScreenPicturesScript(const std::vector<ScreenPicture>& pictures, int fillMode) {
    std::string list = "var pictures = [\n";
    // The order must stay that of `pictures`, because the script prints positions in this list and
    // SetMonitorWallpapers maps them back to monitors.
    for (const ScreenPicture& picture : pictures) {
        const imaging::Rect& g = picture.geometry;
        list += "    {x: " + std::to_string(g.origin.x) + ", y: " + std::to_string(g.origin.y) +
                ", width: " + std::to_string(g.size.width) + ", height: " + std::to_string(g.size.height) +
                ", image: " + JavaScriptString(picture.url) + "},\n";
    }
    // Two desktops whose screens share a geometry both get the picture, and its index is then
    // printed twice, as in "0,0".
    return list + "];\nvar fillMode = " + std::to_string(fillMode) + ";\n" +
           R"(var all = desktops(), placed = [];
for (var i = 0; i < all.length; i++) {
    var d = all[i];
    if (d.screen < 0) continue;
    var g = screenGeometry(d.screen);
    for (var k = 0; k < pictures.length; k++) {
        var p = pictures[k];
        if (g.x != p.x || g.y != p.y || g.width != p.width || g.height != p.height) continue;
        d.wallpaperPlugin = "org.kde.image";
        d.currentConfigGroup = ["Wallpaper", "org.kde.image", "General"];
        d.writeConfig("Image", p.image);
        d.writeConfig("FillMode", fillMode);
        placed.push(k);
    }
}
print(placed.join(","));
)";
}

std::string ShowNoPictureScript() {
    return R"(var all = desktops();
for (var i = 0; i < all.length; i++) {
    all[i].wallpaperPlugin = "org.kde.color";
}
)";
}

}  // namespace platform
