// Any text as a desktop colour ("#rgb", "#rrggbb", "#rrrrggggbbbb"): a colour exactly when the text
// is one of these forms, and for "#rrggbb" the colour written back the same way is the same text.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/desktop/desktop_colour_text.h"

namespace {

bool WellFormed(const std::string& text) {
    if (text.empty() || text[0] != '#') return false;
    const std::size_t digits = text.size() - 1;
    if (digits != 3 && digits != 6 && digits != 12) return false;
    for (std::size_t i = 1; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<imaging::Rgb> colour = platform::ParseColour(text);
    if (colour.has_value() != WellFormed(text)) __builtin_trap();
    if (colour && text.size() == 7) {
        char written[8];
        std::snprintf(written, sizeof written, "#%02x%02x%02x", colour->red, colour->green, colour->blue);
        std::string lower = text;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower != written) __builtin_trap();
    }
    return 0;
}
