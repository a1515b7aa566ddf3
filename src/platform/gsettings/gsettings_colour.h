#pragma once
// The desktop colour as GSettings background schemas write it.

#include <optional>
#include <string>

#include "imaging/bitmap.h"

namespace platform {

// GSettings colours: "#rgb", "#rrggbb" or "#rrrrggggbbbb"; nothing for anything else.
std::optional<imaging::Rgb> ParseColour(const std::string& text);

}  // namespace platform
