#pragma once
// Reading picture files, with Japanese errors naming the file.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fileio/c_deleter.h"

namespace imaging {

inline void CloseFile(std::FILE* file) { std::fclose(file); }
using FileHandle = std::unique_ptr<std::FILE, fileio::CDeleter<CloseFile>>;

// The file's bytes; throws ImagingError when it is missing, not a regular file, unreadable,
// or larger than 2 GiB.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);

// The file opened for reading in large blocks, after the same checks as ReadFileBytes.
FileHandle OpenFileForReading(const std::string& path);

}  // namespace imaging
