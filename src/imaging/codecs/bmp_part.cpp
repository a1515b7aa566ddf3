/*
 * Cuts a rectangle out of a BMP file. ReadBmpFilePart lets ReadPlainPart fetch the wanted rows by
 * their position in the file; when that yields nothing, it decodes the whole picture with
 * ReadBmpFile and copies the rectangle from it. On both ways partOf gets the picture's size and
 * Within clips its answer. A row that cannot be read after partOf was asked leads to a second
 * call, so partOf must bear being called twice.
 */
#include "imaging/codecs/bmp_part.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "fileio/read_file.h"
#include "imaging/codecs/bmp_reader.h"

namespace imaging {

namespace {

// Clips a rectangle to the picture. The right edge is clamped from left upwards, so the size
// cannot become negative: in a picture 100 wide, x -20 and width 50 give left 0 and right 30,
// while x 150 gives left 100 and width 0.
Rect Within(Rect wanted, Size whole) {
    const int left = std::clamp(wanted.origin.x, 0, whole.width);
    const int top = std::clamp(wanted.origin.y, 0, whole.height);
    const int right = std::clamp(wanted.origin.x + wanted.size.width, left, whole.width);
    const int bottom = std::clamp(wanted.origin.y + wanted.size.height, top, whole.height);
    return Rect{Offset{left, top}, Size{right - left, bottom - top}};
}

// Joins up to four little-endian bytes, starting from the last: 36 00 00 00 in hex gives 54.
std::uint32_t Little(const std::uint8_t* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

// pread may deliver less than asked, so the rest is requested from the advanced position. The end
// of the file counts as failure, like an error.
bool ReadAt(int fd, std::uint8_t* into, std::size_t bytes, std::uint64_t at) {
    while (bytes > 0) {
        const ssize_t got = pread(fd, into, bytes, static_cast<off_t>(at));
        if (got <= 0) return false;
        into += got;
        bytes -= static_cast<std::size_t>(got);
        at += static_cast<std::uint64_t>(got);
    }
    return true;
}

// The part from an uncompressed 24-bit BMP as the BMP writer makes it; nothing for any other form.
std::optional<BmpPart> ReadPlainPart(int fd, std::uintmax_t fileSize,
                                     const std::function<Rect(Size whole)>& partOf) {
    // 14 bytes of file header and the first 40 of the info header.
    std::array<std::uint8_t, 54> header{};
    if (!ReadAt(fd, header.data(), header.size(), 0)) return std::nullopt;
    const std::uint32_t pixelsAt = Little(&header[10], 4);
    const std::uint32_t headerSize = Little(&header[14], 4);
    const auto width = static_cast<std::int32_t>(Little(&header[18], 4));
    const auto height = static_cast<std::int32_t>(Little(&header[22], 4));
    // INT32_MIN is refused because its negation below would not fit in 32 bits.
    if (header[0] != 'B' || header[1] != 'M' || headerSize < 40 || Little(&header[26], 2) != 1 ||
        Little(&header[28], 2) != 24 || Little(&header[30], 4) != 0 || width <= 0 || height == 0 ||
        height == INT32_MIN)
        return std::nullopt;
    const bool bottomUp = height > 0;
    const Size whole{width, bottomUp ? height : -height};
    if (std::int64_t{whole.width} * whole.height > Bitmap::kMaxPixels) return std::nullopt;
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and takes (15 + 3) / 4 * 4
    // = 16.
    const std::uint64_t stride = (std::uint64_t{3} * static_cast<std::uint32_t>(whole.width) + 3) / 4 * 4;
    if (fileSize < pixelsAt + stride * static_cast<std::uint32_t>(whole.height)) return std::nullopt;

    const Rect shown = Within(partOf(whole), whole);
    BmpPart part{Bitmap(shown.size.width, shown.size.height, Bitmap::Unfilled{}), whole, shown};
    for (int y = 0; y < shown.size.height; ++y) {
        const int row = shown.origin.y + y;
        // In a bottom-up file of 100 rows, picture row 0 is file row 99.
        const std::uint64_t fileRow = static_cast<std::uint64_t>(bottomUp ? whole.height - 1 - row : row);
        const std::uint64_t at =
            pixelsAt + fileRow * stride + std::uint64_t{3} * static_cast<std::uint32_t>(shown.origin.x);
        if (!ReadAt(fd, part.pixels.Row(y), part.pixels.RowBytes(), at)) return std::nullopt;
    }
    return part;
}

}  // namespace

BmpPart ReadBmpFilePart(const std::string& path, const std::function<Rect(Size whole)>& partOf) {
    const fileio::OpenedFile opened = fileio::OpenRegularFile(path);
    if (opened.status == fileio::ReadStatus::kOk) {
        std::optional<BmpPart> part = ReadPlainPart(opened.fd, opened.size, partOf);
        close(opened.fd);
        if (part) return std::move(*part);
    }
    // Also reached when the file could not be opened, so that ReadBmpFile reports the reason.
    const Bitmap picture = ReadBmpFile(path);
    const Size whole{picture.Width(), picture.Height()};
    const Rect shown = Within(partOf(whole), whole);
    BmpPart part{Bitmap(shown.size.width, shown.size.height, Bitmap::Unfilled{}), whole, shown};
    for (int y = 0; y < shown.size.height; ++y) {
        std::memcpy(part.pixels.Row(y), picture.Row(shown.origin.y + y) + std::size_t{3} * shown.origin.x,
                    part.pixels.RowBytes());
    }
    return part;
}

}  // namespace imaging
