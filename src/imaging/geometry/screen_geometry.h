#pragma once
// Sizes, offsets and the display mode shared by screen fitting, the preview and the renderers.

namespace imaging {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// The place of a picture's top-left corner on the screen; either coordinate may be negative.
struct Offset {
    int x = 0;
    int y = 0;
    friend bool operator==(const Offset&, const Offset&) = default;
};

// A rectangle of the screen, such as one monitor's.
struct Rect {
    Offset origin;
    Size size;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The item index of the display-mode radio group; None when nothing is chosen.
enum class DisplayMode : int { None = -1, Centre = 0, Tile = 1, Stretch = 2 };

}  // namespace imaging
