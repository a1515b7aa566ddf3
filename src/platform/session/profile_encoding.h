#pragma once
// The bytes of a profile file and the UTF-8 text that the profile rules work on. A file is UTF-8
// unless it starts with a UTF-16 byte-order mark (as some editors save): then it is decoded for
// reading (the mark becomes U+FEFF at the start of the text) and encoded back the same way, mark
// included, when it is written, byte for byte where nothing changed. In a damaged UTF-16 file (half
// a surrogate pair, an odd byte at the end) each broken unit reads as U+FFFD and is written back as
// one: the mark alone decides, so a write can never turn the file into another encoding and hide
// what it wrote. Bytes written into a UTF-16 file that are no UTF-8 become U+FFFD.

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

// `text` as a file of `encoding` will give it back: in a UTF-16 file each byte that starts no
// valid UTF-8 sequence becomes U+FFFD, as it will once written and read again.
std::string StorableText(std::string text, ProfileEncoding encoding);

// True when the bytes are well-formed UTF-8 (no overlong form, surrogate or value past U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace platform
