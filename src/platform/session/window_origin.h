#pragma once
// Where a top-level window's own area (without the window manager's frame) starts on the screen,
// as the X server has it. Some window managers report a moved or re-placed window at another
// place than where they put it (icewm by the size of its title bar), so a position saved from
// the toolkit's idea of it creeps at every start.

#include <cstdint>
#include <optional>

namespace platform {

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// Nothing where the display is not X11 or the window is not there.
std::optional<ScreenPoint> WindowOrigin(std::uintptr_t nativeWindow);

// False on a display where a window neither places itself nor learns where it was put, nor
// learns where the pointer is while it is over another program (Wayland): a position the toolkit
// reports there is its own guess, not the screen's.
bool ScreenPositionsKnown();

}  // namespace platform
