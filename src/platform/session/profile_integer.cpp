#include "platform/session/profile_integer.h"

#include <charconv>
#include <cstdint>

namespace platform {

std::optional<int> ParseProfileInteger(std::string_view text) {
    const char* end = text.data() + text.size();
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::uint32_t value = 0;
        auto [stop, error] = std::from_chars(text.data() + 2, end, value, 16);
        if (error != std::errc() || stop != end) return std::nullopt;
        return static_cast<int>(value);
    }
    // from_chars takes a minus sign but no plus sign and no blanks, which is the rule.
    int value = 0;
    auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
    return value;
}

}  // namespace platform
