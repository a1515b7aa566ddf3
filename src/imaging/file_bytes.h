#pragma once
// Reading a whole file into memory, with a Japanese error naming the file.

#include <cstdint>
#include <string>
#include <vector>

namespace imaging {

// The file's bytes; throws ImagingError when it is missing, not a regular file, unreadable,
// or larger than 2 GiB.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);

}  // namespace imaging
