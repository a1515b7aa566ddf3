#pragma once
// The desktop colour as desktops write it in their settings (GSettings' background schemas, the
// desktop file managers' settings files).

#include <optional>
#include <string>

#include "imaging/bitmap.h"

namespace platform {

// "#rgb", "#rrggbb" or "#rrrrggggbbbb"; nothing for anything else.
std::optional<imaging::Rgb> ParseColour(const std::string& text);

}  // namespace platform
