#pragma once
// A path as a value of the settings file. A file name on this system is any bytes but "/" and the
// zero byte: it may hold a line break, which would end the entry, or bytes that are no UTF-8,
// which no text decoding keeps. Such a path is stored as a file URI, "file://" followed by the
// path with every byte outside the URI's unreserved characters and "/" written as %XX, which reads
// back to the same bytes, stays one ASCII line and is what other programs read as that file.
// Every other path (UTF-8 without control characters or blanks at its ends) is stored as it is,
// as it always was, so files written before read the same. A stored path that starts with
// "file://" (an absolute path never does) is read as a URI; a stored path that would start with
// it is itself written as one.

#include <string>
#include <string_view>

namespace platform {

std::string PathToProfileValue(const std::string& path);
// A "file://" value whose %XX escapes are broken is taken as written.
std::string PathFromProfileValue(std::string_view value);

}  // namespace platform
