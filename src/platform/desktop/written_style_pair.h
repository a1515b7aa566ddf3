#pragma once
// TileWallpaper and WallpaperStyle as written to a desktop that keeps only its own style option.
// As the registry does until the wallpaper call, the written pair is what reads back; it takes
// effect at the hand-over, and holds until another program chooses the desktop's style.

#include <optional>
#include <string>

#include "platform/desktop/desktop_values.h"
#include "platform/desktop/wallpaper_styles.h"
#include "platform/session/profile_integer.h"

namespace platform {

class WrittenStylePair {
public:
    // Keeps the value when `name` is one of the pair; false for any other name.
    bool Write(const std::string& name, const std::string& value) {
        const int number = ParseProfileInteger(value).value_or(-1);
        if (name == kTileWallpaperName) {
            tile_ = number;
        } else if (name == kWallpaperStyleName) {
            style_ = number;
        } else {
            return false;
        }
        return true;
    }

    // The written value, else the one of the pair that the desktop shows; -1 for any other name.
    int Read(const std::string& name, const StylePair& shown) const {
        return StylePairValue(Pair(shown), name);
    }

    // The pair to show a picture in: the written values, else the shown ones.
    StylePair Pair(const StylePair& shown) const {
        return {tile_.value_or(shown.tileWallpaper), style_.value_or(shown.wallpaperStyle)};
    }

    // Another program chose the style: what we wrote no longer holds.
    void Forget() {
        tile_.reset();
        style_.reset();
    }

private:
    std::optional<int> tile_;
    std::optional<int> style_;
};

}  // namespace platform
