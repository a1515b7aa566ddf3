/*
 * Turns the status codes of the fileio readers into ImagingErrors that carry the path, for reading
 * a file whole or opening it as a stream. Both ways share one size limit and one mapping,
 * ThrowFor, which returns normally only for kOk.
 */
#include "imaging/file_bytes.h"

#include <unistd.h>

#include "fileio/read_file.h"
#include "imaging/imaging_error.h"
#include "imaging/imaging_messages.h"

namespace imaging {

namespace {

constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{1} << 31;
constexpr std::size_t kReadBlock = std::size_t{1} << 16;

// kCannotRead leaves the switch for the final throw, which also catches a status without a case of
// its own.
void ThrowFor(fileio::ReadStatus status, const std::string& path) {
    switch (status) {
        case fileio::ReadStatus::kOk:
            return;
        case fileio::ReadStatus::kMissing:
            throw ImagingError(messages::kFileMissing, path);
        case fileio::ReadStatus::kNotRegularFile:
            throw ImagingError(messages::kNotRegularFile, path);
        case fileio::ReadStatus::kTooLarge:
            throw ImagingError(messages::kFileTooLarge, path);
        case fileio::ReadStatus::kCannotOpen:
            throw ImagingError(messages::kCannotOpen, path);
        case fileio::ReadStatus::kCannotRead:
            break;
    }
    throw ImagingError(messages::kCannotRead, path);
}

}  // namespace

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    // Throws before the return, so a partly filled vector does not reach the caller.
    ThrowFor(fileio::ReadWholeFile(path, bytes, kMaxFileBytes), path);
    return bytes;
}

FileHandle OpenFileForReading(const std::string& path) {
    const fileio::OpenedFile opened = fileio::OpenRegularFile(path, kMaxFileBytes);
    ThrowFor(opened.status, path);
    FileHandle file(::fdopen(opened.fd, "rb"));
    // fdopen takes over the descriptor only on success; after a failure it is still ours and is
    // closed by hand before the throw.
    if (!file) {
        ::close(opened.fd);
        ThrowFor(fileio::ReadStatus::kCannotOpen, path);
    }
    // Readers take a few kilobytes at a time; one system call per 64 KiB instead of per 4 KiB.
    std::setvbuf(file.get(), nullptr, _IOFBF, kReadBlock);
    return file;
}

}  // namespace imaging
