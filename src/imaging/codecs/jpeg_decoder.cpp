#include "imaging/codecs/jpeg_decoder.h"

#include <algorithm>

#include "imaging/codecs/jpeg_reader.h"
#include "imaging/file_bytes.h"
#include "imaging/imaging_error.h"

namespace imaging {

namespace {

Bitmap DecodeWith(JpegReader& reader, const std::string& name, std::int64_t maxPixels) {
    ReadJpegHeader(reader, name, maxPixels);
    // Every byte is written by the decoder: no white fill first.
    Bitmap picture(reader.Width(), reader.Height(), Bitmap::Unfilled{});
    StartJpeg(reader, name);
    while (reader.RowsRead() < picture.Height()) {
        const int first = reader.RowsRead();
        const int count = std::min(kJpegRowsPerRead, picture.Height() - first);
        std::uint8_t* rows[kJpegRowsPerRead];
        for (int k = 0; k < count; ++k) {
            rows[k] = picture.Row(first + k);
        }
        if (reader.ReadRows(rows, count) <= 0) {
            throw ImagingError(JpegFailure(name) + reader.Message());
        }
    }
    if (!reader.Finish()) {
        throw ImagingError(JpegFailure(name) + reader.Message());
    }
    return picture;
}

}  // namespace

std::string JpegFailure(const std::string& name) { return "JPEG ファイル「" + name + "」を読み込めません: "; }

void ReadJpegHeader(JpegReader& reader, const std::string& name, std::int64_t maxPixels) {
    if (!reader.ReadHeader()) {
        throw ImagingError(JpegFailure(name) + reader.Message());
    }
    const std::int64_t width = reader.Width();
    const std::int64_t height = reader.Height();
    if (width * height > maxPixels) {
        throw ImagingError(JpegFailure(name) + "画像が大きすぎます（" + std::to_string(width) + " × " +
                           std::to_string(height) + "、上限は " + std::to_string(maxPixels) + " ピクセル）");
    }
}

void StartJpeg(JpegReader& reader, const std::string& name) {
    if (!reader.Start()) {
        throw ImagingError(JpegFailure(name) +
                           (reader.Message().empty() ? "対応していない色の形式です" : reader.Message()));
    }
}

Bitmap DecodeJpeg(std::span<const std::uint8_t> file, const std::string& name, std::int64_t maxPixels) {
    JpegReader reader(file.data(), file.size());
    return DecodeWith(reader, name, maxPixels);
}

Bitmap ReadJpegFile(const std::string& path) {
    const FileHandle file = OpenFileForReading(path);
    JpegReader reader(file.get());
    return DecodeWith(reader, path, Bitmap::kMaxPixels);
}

}  // namespace imaging
