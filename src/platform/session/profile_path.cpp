/*
 * Turns a path into a one-line settings value and back without losing a byte. StoresAsItIs decides
 * whether the path can stand as written; otherwise it is percent-encoded behind a prefix, and that
 * prefix alone tells the reader to decode. The two directions must therefore agree on the prefix
 * and on what is escaped.
 */
#include "platform/session/profile_path.h"

#include <optional>

#include "platform/session/profile_encoding.h"

namespace platform {
namespace {

constexpr std::string_view kUriStart = "file://";

// The percent sign is not in this set, so a literal one is written as %25 and can't be taken for
// an escape on reading.
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

// Blanks at the ends are trimmed when a value is read; control characters break or hide a line.
bool StoresAsItIs(std::string_view path) {
    if (path.starts_with(kUriStart)) return false;
    if (!path.empty() && (path.front() == ' ' || path.back() == ' ')) return false;
    for (const char c : path) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return IsValidUtf8(path);
}

std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

}  // namespace

std::string PathToProfileValue(const std::string& path) {
    if (StoresAsItIs(path)) return path;
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string value(kUriStart);
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte)) {
            value += c;
        } else {
            value += '%';
            value += kHex[byte >> 4];
            value += kHex[byte & 0x0F];
        }
    }
    return value;
}

std::string PathFromProfileValue(std::string_view value) {
    if (!value.starts_with(kUriStart)) return std::string(value);
    const std::string_view encoded = value.substr(kUriStart.size());
    std::string path;
    path.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            path += encoded[i];
            continue;
        }
        // Both digits must lie inside the text: a value ending in "%4" has no low digit and counts
        // as broken.
        const auto high = i + 2 < encoded.size() ? HexDigit(encoded[i + 1]) : std::nullopt;
        const auto low = i + 2 < encoded.size() ? HexDigit(encoded[i + 2]) : std::nullopt;
        // Gives back the whole value, prefix included, and drops what was decoded so far, so a
        // half-decoded path never comes out.
        if (!high || !low || (*high == 0 && *low == 0))
            return std::string(value);  // no path holds a zero byte
        path += static_cast<char>(*high * 16 + *low);
        i += 2;
    }
    return path;
}

}  // namespace platform
