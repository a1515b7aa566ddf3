/*
 * Converts a "#" colour text with one, two or four hex digits per channel into 8-bit red, green
 * and blue, and gives nothing as soon as the length or a digit does not fit.
 */
#include "platform/desktop/desktop_colour_text.h"

#include <array>
#include <cctype>

namespace platform {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<imaging::Rgb> ParseColour(const std::string& text) {
    if (text.empty() || text.front() != '#') return std::nullopt;
    // The division drops a remainder, which the length check below catches: "#ff00" gives 1 digit
    // per channel, but 1 + 3 * 1 is 4 and not 5.
    const std::size_t digits = (text.size() - 1) / 3;
    if (text.size() != 1 + 3 * digits || (digits != 1 && digits != 2 && digits != 4)) return std::nullopt;
    std::array<std::uint8_t, 3> channels{};
    for (std::size_t c = 0; c < 3; ++c) {
        int value = 0;
        for (std::size_t d = 0; d < digits; ++d) {
            int digit = HexDigit(text[1 + c * digits + d]);
            if (digit < 0) return std::nullopt;
            value = value * 16 + digit;
        }
        // Keep the top 8 bits; one digit stands for itself repeated ("#f00" is "#ff0000").
        if (digits == 1) value *= 17;
        // "ffff" is 65535 and becomes 255, "8000" is 32768 and becomes 128; without the shift the
        // cast would keep the low byte instead.
        if (digits == 4) value >>= 8;
        channels[c] = static_cast<std::uint8_t>(value);
    }
    return imaging::Rgb{channels[0], channels[1], channels[2]};
}

}  // namespace platform
