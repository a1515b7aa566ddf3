/*
 * Decodes a whole JPEG, from memory or from a file, into a bitmap. Both entry points hand a
 * JpegReader to one routine that reads the header, starts, reads rows and finishes, in that order.
 * A failed step throws, so no partly decoded bitmap is returned.
 */
#include "imaging/codecs/jpeg_decoder.h"

#include <algorithm>

#include "imaging/codecs/jpeg_reader.h"
#include "imaging/codecs/picture_format.h"
#include "imaging/file_bytes.h"
#include "imaging/imaging_error.h"
#include "imaging/imaging_messages.h"

namespace imaging {

namespace {

Bitmap DecodeWith(JpegReader& reader, const std::string& name, std::int64_t maxPixels) {
    ReadJpegHeader(reader, name, maxPixels);
    // Every byte is written by the decoder: no white fill first.
    Bitmap picture(reader.Width(), reader.Height(), Bitmap::Unfilled{});
    StartJpeg(reader, name);
    while (reader.RowsRead() < picture.Height()) {
        const int first = reader.RowsRead();
        // With 50 rows and 48 read, this is min(16, 2) = 2, so no pointer passes the last row.
        const int count = std::min(kJpegRowsPerRead, picture.Height() - first);
        std::uint8_t* rows[kJpegRowsPerRead];
        for (int k = 0; k < count; ++k) {
            rows[k] = picture.Row(first + k);
        }
        // May give fewer rows than asked (one for CMYK), hence RowsRead() sets each start; 0
        // counts as failure, or the loop would never end.
        if (reader.ReadRows(rows, count) <= 0) {
            throw JpegError(reader, name);
        }
    }
    if (!reader.Finish()) {
        throw JpegError(reader, name);
    }
    return picture;
}

}  // namespace

ImagingError JpegError(const JpegReader& reader, const std::string& name) {
    return ReadFailure(PictureFormat::Jpeg, name, reader.Reason(name));
}

void ReadJpegHeader(JpegReader& reader, const std::string& name, std::int64_t maxPixels) {
    if (!reader.ReadHeader()) {
        throw JpegError(reader, name);
    }
    // 64 bits, since 65500 x 65500 overflows an int.
    const std::int64_t width = reader.Width();
    const std::int64_t height = reader.Height();
    if (width * height > maxPixels) {
        throw ReadFailure(PictureFormat::Jpeg, name,
                          {messages::kPictureTooLarge,
                           {std::to_string(width), std::to_string(height), std::to_string(maxPixels)}});
    }
}

void StartJpeg(JpegReader& reader, const std::string& name) {
    if (!reader.Start()) {
        throw JpegError(reader, name);
    }
}

Bitmap DecodeJpeg(std::span<const std::uint8_t> file, const std::string& name, std::int64_t maxPixels) {
    JpegReader reader(file.data(), file.size());
    return DecodeWith(reader, name, maxPixels);
}

Bitmap ReadJpegFile(const std::string& path) {
    // Declared before the reader, which does not close it, so it stays open until the reader is
    // gone.
    const FileHandle file = OpenFileForReading(path);
    JpegReader reader(file.get());
    return DecodeWith(reader, path, Bitmap::kMaxPixels);
}

}  // namespace imaging
