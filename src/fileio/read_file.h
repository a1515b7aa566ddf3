#pragma once
// Reading a regular file whole, or opening one for reading in pieces. Each caller turns the status
// into its own message.

#include <cstdint>
#include <string>
#include <vector>

namespace fileio {

enum class ReadStatus {
    kOk,
    kMissing,         // no such file (or a folder on its way may not be searched)
    kNotRegularFile,  // a folder, a device, a pipe...
    kTooLarge,        // larger than the caller's limit
    kCannotOpen,      // the system refuses to open it
    kCannotRead,      // reading failed half-way
};

constexpr std::uintmax_t kNoSizeLimit = UINTMAX_MAX;

struct OpenedFile {
    ReadStatus status = ReadStatus::kCannotOpen;
    int fd = -1;              // open when status is kOk; the caller closes it
    std::uintmax_t size = 0;  // the size when it was opened
};

// Opens `path` when it is a regular file of at most `maxBytes`. A pipe put in its place never
// blocks the opening.
OpenedFile OpenRegularFile(const std::string& path, std::uintmax_t maxBytes = kNoSizeLimit);

// Reads the whole of a regular file of at most `maxBytes` into `bytes` (emptied on failure). A file
// that shrank meanwhile is read as far as it goes; one that grew is cut at the size seen.
ReadStatus ReadWholeFile(const std::string& path, std::string& bytes, std::uintmax_t maxBytes = kNoSizeLimit);
ReadStatus ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                         std::uintmax_t maxBytes = kNoSizeLimit);

// The text of a small file read to its end, also of one that tells no size (those of /proc); ""
// when it cannot be read.
std::string ReadToEnd(const std::string& path);

}  // namespace fileio
