#pragma once
// The bytes of a profile file and the UTF-8 text that the profile rules work on. A file is UTF-8
// unless it starts with a UTF-16 byte-order mark (as some editors save) and is clean UTF-16: then
// it is decoded for reading (the mark becomes U+FEFF at the start of the text) and encoded back the
// same way, mark included, when it is written, byte for byte where nothing changed. A damaged
// UTF-16 file is taken as bytes, as before, so that no save rewrites what could not be read.
// Bytes written into a UTF-16 file that are no UTF-8 become U+FFFD.

#include <string>
#include <string_view>

namespace platform {

enum class ProfileEncoding { kUtf8, kUtf16LittleEndian, kUtf16BigEndian };

struct ProfileBytesAsText {
    std::string text;  // UTF-8
    ProfileEncoding encoding = ProfileEncoding::kUtf8;
};

ProfileBytesAsText DecodeProfileBytes(std::string bytes);
std::string EncodeProfileText(std::string text, ProfileEncoding encoding);

// True when the bytes are well-formed UTF-8 (no overlong form, surrogate or value past U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace platform
