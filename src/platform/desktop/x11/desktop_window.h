#pragma once
// Desktop programs (file managers, shells) show their own background in a window of type
// _NET_WM_WINDOW_TYPE_DESKTOP above the root, so whatever is drawn on the root stays hidden there.

#include <optional>
#include <string>
#include <vector>

#include "imaging/geometry/screen_geometry.h"

struct _XDisplay;

namespace platform {

// The program whose viewable desktop window covers a whole monitor (the whole root when
// `monitors` is empty), named by its window class (WM_CLASS) or else its title; nothing when the
// root itself is what shows.
std::optional<std::string> FindCoveringDesktopProgram(_XDisplay* display,
                                                      const std::vector<imaging::Rect>& monitors);

}  // namespace platform
