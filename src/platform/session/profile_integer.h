#pragma once
// Integers as profile (INI) files hold them: decimal with an optional minus sign, or, for a text
// longer than two characters that starts with "0x" or "0X", hexadecimal of up to 32 bits whose top
// bit is the sign (0xFFFFFFFF is -1). Anything else, blanks included, is no integer.

#include <optional>
#include <string_view>

namespace platform {

std::optional<int> ParseProfileInteger(std::string_view text);

}  // namespace platform
