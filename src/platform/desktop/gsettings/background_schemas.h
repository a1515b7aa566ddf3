#pragma once
// The GSettings schemas that hold a desktop's background, and how each names the picture.

#include "platform/desktop/session_screen_saver.h"

namespace platform {

struct BackgroundSchema {
    const char* id;
    const char* pictureKey;  // the picture as a file URI (picture-uri) or as a path (picture-filename)
    bool pictureIsUri;
    // picture-options "none" shows no picture; a schema without it shows none for an empty picture key.
    bool hasNoneOption;
    ScreenSaverServices screenSaver;  // who answers whether a screen saver runs
};

inline constexpr BackgroundSchema kGnomeBackground{"org.gnome.desktop.background", "picture-uri", true, true,
                                                   ScreenSaverServices::GnomeOnly};
inline constexpr BackgroundSchema kCinnamonBackground{"org.cinnamon.desktop.background", "picture-uri", true,
                                                      true, ScreenSaverServices::FreedesktopThenGnome};
inline constexpr BackgroundSchema kMateBackground{"org.mate.background", "picture-filename", false, false,
                                                  ScreenSaverServices::FreedesktopThenGnome};

}  // namespace platform
