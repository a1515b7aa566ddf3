/*
 * Converts between the raw bytes of a profile file and UTF-8 text. The first two bytes choose the
 * encoding on reading, and the caller hands that same encoding back on writing. Both directions go
 * through single characters: NextUtf8 takes one from UTF-8 and reports a bad byte as kInvalid,
 * which the writers turn into U+FFFD and IsValidUtf8 turns into a refusal. No state is kept
 * between calls.
 */
#include "platform/session/profile_encoding.h"

#include <cstdint>

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Does not check its argument: callers replace surrogate halves and kInvalid first. U+00E9 takes
// the two-byte branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendUtf16(std::string& out, char16_t unit, bool bigEndian) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

// Lies above every Unicode character, so it can't be mistaken for decoded text. U+FFFD could not
// serve here, since a valid file may contain it.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// The next character of UTF-8 text from `at`, which moves past it; a byte that starts no valid
// sequence (overlong, surrogate, beyond U+10FFFF, cut short) is kInvalid and moves by one byte.
char32_t NextUtf8(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t c = 0;
    // The smallest character that needs this many bytes. C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    char32_t lowest = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, lowest = 0x10000;
    } else {
        ++at;
        return kInvalid;
    }
    // Must come before the loop, which reads the following bytes without a bounds check of its
    // own.
    if (at + static_cast<std::size_t>(length) > text.size()) {
        ++at;
        return kInvalid;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) {
            ++at;
            return kInvalid;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        // Skips the lead byte only, so the bytes after it are judged again on their own: the
        // encoded surrogate ED A0 80 yields kInvalid three times.
        ++at;
        return kInvalid;
    }
    at += static_cast<std::size_t>(length);
    return c;
}

// A unit that is half of a surrogate pair, or an odd byte at the end, becomes U+FFFD: whatever a
// write adds to such a file, it is read the same way afterwards.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string text;
    text.reserve(bytes.size());
    const std::size_t units = bytes.size() / 2;
    const auto unit = [&](std::size_t i) -> char16_t {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    const auto isLow = [](char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        // The bound on i + 1 keeps a high half in the last unit from reading past the end; it
        // falls to the replacement branch instead.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && isLow(unit(i + 1))) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // U+1F600.
            AppendUtf8(text, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(text, kReplacement);
        } else {
            AppendUtf8(text, u);
        }
    }
    if (bytes.size() % 2 != 0) AppendUtf8(text, kReplacement);
    return text;
}

std::string Utf8ToUtf16(std::string_view text, bool bigEndian) {
    std::string bytes;
    // Enough for any input: one byte of UTF-8 becomes at most two bytes, and a four-byte character
    // becomes four.
    bytes.reserve(text.size() * 2);
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = NextUtf8(text, at);
        if (c == kInvalid) c = kReplacement;
        if (c >= 0x10000) {
            // The reverse of the pairing in Utf16ToUtf8: U+1F600 less 0x10000 is 0xF600, whose
            // upper bits 0x3D give D83D and lower ten bits 0x200 give DE00.
            AppendUtf16(bytes, static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)), bigEndian);
            AppendUtf16(bytes, static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)), bigEndian);
        } else {
            AppendUtf16(bytes, static_cast<char16_t>(c), bigEndian);
        }
    }
    return bytes;
}

}  // namespace

ProfileBytesAsText DecodeProfileBytes(std::string bytes) {
    for (const bool bigEndian : {false, true}) {
        // The mark is passed on with the rest of the bytes, so it stays in the text as its first
        // character.
        if (bytes.starts_with(bigEndian ? "\xFE\xFF" : "\xFF\xFE"))
            return {Utf16ToUtf8(bytes, bigEndian),
                    bigEndian ? ProfileEncoding::kUtf16BigEndian : ProfileEncoding::kUtf16LittleEndian};
    }
    return {std::move(bytes), ProfileEncoding::kUtf8};
}

// Adds no mark itself: the one written is the U+FEFF still heading the text. A caller that dropped
// it would produce a file that DecodeProfileBytes takes for UTF-8.
std::string EncodeProfileText(std::string text, ProfileEncoding encoding) {
    switch (encoding) {
        case ProfileEncoding::kUtf16LittleEndian:
            return Utf8ToUtf16(text, false);
        case ProfileEncoding::kUtf16BigEndian:
            return Utf8ToUtf16(text, true);
        case ProfileEncoding::kUtf8:
            break;
    }
    return text;
}

}  // namespace platform

namespace platform {

// UTF-8 files hold any bytes, so their text passes unchanged even when malformed. For UTF-16, the
// bytes 61 FF 62 become 61 EF BF BD 62; a second pass changes nothing, as the result is valid.
std::string StorableText(std::string text, ProfileEncoding encoding) {
    if (encoding == ProfileEncoding::kUtf8 || IsValidUtf8(text)) return text;
    std::string storable;
    storable.reserve(text.size() + 8);
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = NextUtf8(text, at);
        AppendUtf8(storable, c == kInvalid ? kReplacement : c);
    }
    return storable;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();)
        if (NextUtf8(text, at) == kInvalid) return false;
    return true;
}

}  // namespace platform
