#include "imaging/file_bytes.h"

#include <filesystem>
#include <system_error>

#include "imaging/imaging_error.h"

namespace imaging {

namespace {

constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{1} << 31;
constexpr std::size_t kReadBlock = std::size_t{1} << 16;

// Checks the path and returns the file's size.
std::uintmax_t CheckedSize(const std::string& path) {
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error)) {
        throw ImagingError("ファイル「" + path + "」が見つかりません");
    }
    if (!std::filesystem::is_regular_file(path, error)) {
        throw ImagingError("「" + path + "」は通常のファイルではありません");
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        throw ImagingError("ファイル「" + path + "」の大きさを読み取れません");
    }
    if (size > kMaxFileBytes) {
        throw ImagingError("ファイル「" + path + "」は大きすぎます（上限 2 GiB）");
    }
    return size;
}

FileHandle Open(const std::string& path) {
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        throw ImagingError("ファイル「" + path + "」を開けません");
    }
    return file;
}

}  // namespace

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    const std::uintmax_t size = CheckedSize(path);
    FileHandle file = Open(path);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A file that shrank meanwhile is read as far as it goes; one that grew is cut at the size seen.
    const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (std::ferror(file.get())) {
        throw ImagingError("ファイル「" + path + "」を読み込めません");
    }
    bytes.resize(got);
    return bytes;
}

FileHandle OpenFileForReading(const std::string& path) {
    CheckedSize(path);
    FileHandle file = Open(path);
    // Readers take a few kilobytes at a time; one system call per 64 KiB instead of per 4 KiB.
    std::setvbuf(file.get(), nullptr, _IOFBF, kReadBlock);
    return file;
}

}  // namespace imaging
