/*
 * Turns a bitmap into a BMP, either as one vector of bytes or as a file written through
 * fileio::AtomicFileWriter. Both ways refuse an empty bitmap first and then use the same header
 * and row padding, so they lay out the same bytes: the header, then the rows from the bottom up.
 * EncodeBmp copies the rows into a zeroed buffer, while WriteBmpFile gives the writer a list of
 * pointers to them and learns from Commit whether it worked.
 */
#include "imaging/codecs/bmp_writer.h"

#include <array>

#include "fileio/atomic_write.h"
#include "imaging/imaging_error.h"
#include "imaging/imaging_messages.h"

namespace imaging {

namespace {

constexpr std::size_t kHeaderBytes = 14 + 40;
constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dots per inch

// Adding 3 and clearing the two low bits rounds up to a multiple of 4: a row of 15 bytes gives 18,
// cut to 16, and a row of 12 stays 12.
std::size_t PaddedRowBytes(const Bitmap& bitmap) { return (bitmap.RowBytes() + 3) & ~std::size_t{3}; }

void Put16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

// Least significant byte first whatever the machine's own order: 2835 (0x0B13) is stored as 13 0B
// 00 00.
void Put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::array<std::uint8_t, kHeaderBytes> Header(const Bitmap& bitmap) {
    // The pixel cap keeps the file size far below 2^32.
    const auto imageBytes =
        static_cast<std::uint32_t>(PaddedRowBytes(bitmap) * static_cast<std::size_t>(bitmap.Height()));
    // Starts zeroed, so the fields not set below (the reserved bytes and the two colour counts)
    // are 0.
    std::array<std::uint8_t, kHeaderBytes> header{};
    header[0] = 'B';
    header[1] = 'M';
    Put32(&header[2], static_cast<std::uint32_t>(kHeaderBytes) + imageBytes);
    // The pixels follow the two headers directly, as a 24-bit picture carries no palette here.
    Put32(&header[10], kHeaderBytes);
    Put32(&header[14], 40);
    Put32(&header[18], static_cast<std::uint32_t>(bitmap.Width()));
    Put32(&header[22], static_cast<std::uint32_t>(bitmap.Height()));  // positive: bottom-up
    Put16(&header[26], 1);                                            // planes
    Put16(&header[28], 24);                                           // bits per pixel
    Put32(&header[30], 0);                                            // BI_RGB
    Put32(&header[34], imageBytes);
    Put32(&header[38], kPixelsPerMetre);
    Put32(&header[42], kPixelsPerMetre);
    return header;
}

// `path` is empty when the file is only made in memory.
void RefuseEmpty(const Bitmap& bitmap, const std::string& path) {
    if (bitmap.Empty()) {
        throw path.empty() ? ImagingError(Phrase{messages::kEmptyPictureToBmp})
                           : ImagingError(messages::kEmptyPictureToFile, path);
    }
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap) {
    RefuseEmpty(bitmap, "");
    const auto header = Header(bitmap);
    const std::size_t padded = PaddedRowBytes(bitmap);
    // Sized once, then filled: growing a vector that holds only the header trips gcc 12's
    // -Warray-bounds at -O3.
    std::vector<std::uint8_t> file(kHeaderBytes + padded * static_cast<std::size_t>(bitmap.Height()), 0);
    std::copy(header.begin(), header.end(), file.begin());
    for (int y = 0; y < bitmap.Height(); ++y) {
        // Row 0 of the file is the bitmap's last row: with a height of 3, y = 0 takes row 2. Only
        // RowBytes() bytes are copied, so the padding keeps the zeros the vector was filled with.
        const std::uint8_t* row = bitmap.Row(bitmap.Height() - 1 - y);
        std::copy(
            row, row + bitmap.RowBytes(),
            file.begin() + static_cast<std::ptrdiff_t>(kHeaderBytes + padded * static_cast<std::size_t>(y)));
    }
    return file;
}

void WriteBmpFile(const Bitmap& bitmap, const std::string& path) {
    // Comes before the writer is made, so an empty bitmap throws before anything is begun for
    // `path`.
    RefuseEmpty(bitmap, path);
    fileio::AtomicFileWriter writer(path);
    // The rows go to the file from where they are, bottom row first, without a copy.
    const auto header = Header(bitmap);
    // Three zeros are enough, since padding to 4 never needs more. The pieces only point at this
    // array, the header and the bitmap's rows, so all of them must stay alive while the writer
    // uses the pieces.
    const std::array<std::uint8_t, 3> padding{};
    const std::size_t paddingBytes = PaddedRowBytes(bitmap) - bitmap.RowBytes();
    std::vector<fileio::AtomicFileWriter::Piece> pieces{{header.data(), header.size()}};
    // One piece for the header and two for each row: a height of 100 makes 201. The padding piece
    // is there even when its size is 0.
    pieces.reserve(1 + 2 * static_cast<std::size_t>(bitmap.Height()));
    for (int y = bitmap.Height() - 1; y >= 0; --y) {
        pieces.push_back({bitmap.Row(y), bitmap.RowBytes()});
        pieces.push_back({padding.data(), paddingBytes});
    }
    writer.Write(pieces);
    // Any status other than the first two ends at the throw below the switch, so no failure
    // returns quietly.
    switch (writer.Commit()) {
        case fileio::WriteStatus::kOk:
            return;
        case fileio::WriteStatus::kCannotCreate:
            throw ImagingError(messages::kCannotCreate, path);
        case fileio::WriteStatus::kCannotWrite:
            break;
    }
    throw ImagingError(messages::kCannotWrite, path);
}

}  // namespace imaging
