#include "imaging/codecs/jpeg_crop.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/codecs/jpeg_decoder.h"
#include "imaging/codecs/jpeg_reader.h"
#include "imaging/file_bytes.h"
#include "imaging/geometry/screen_fit.h"
#include "imaging/imaging_error.h"

namespace imaging {

namespace {

// Decoded around the kept part and thrown away: the smoothing of subsampled colour looks one
// colour sample beyond each edge of a part, so the kept pixels are decoded as they are in the
// whole picture. Larger than the largest block group (32 pixels).
constexpr int kMargin = 32;

class CroppedDecode {
public:
    CroppedDecode(JpegReader& reader, const std::string& name) : reader_(reader), name_(name) {}

    // Only the columns [left, right) from here on; `left` becomes the first decoded column.
    void Columns(int& left, int right) {
        int width = right - left;
        if (width < reader_.Width() && !reader_.CropColumns(left, width)) {
            Check();  // an error; else this libjpeg cannot crop and the rows stay whole
            left = 0;
        }
        row_.resize(static_cast<std::size_t>(reader_.OutputWidth()) * 3);
    }

    // Passes over rows up to `row` (excluded).
    void PassTo(int row) {
        const int count = row - reader_.RowsRead();
        if (count <= 0) return;
        if (reader_.SkipRows(count)) return;
        Check();
        while (reader_.RowsRead() < row) Read();
    }

    // Decodes the next row into the scratch row and returns it.
    const std::uint8_t* Read() {
        std::uint8_t* rows[1] = {row_.data()};
        if (reader_.ReadRows(rows, 1) <= 0) Fail();
        return row_.data();
    }

private:
    void Check() {
        if (!reader_.Message().empty()) Fail();
    }
    [[noreturn]] void Fail() { throw JpegError(reader_, name_); }

    JpegReader& reader_;
    const std::string& name_;
    std::vector<std::uint8_t> row_;
};

}  // namespace

CroppedPicture ReadJpegFileCropped(const std::string& path, Size screen, DisplayMode mode) {
    const FileHandle file = OpenFileForReading(path);
    JpegReader reader(file.get());  // read as ReadJpegFile reads it: damaged data decodes alike
    ReadJpegHeader(reader, path, Bitmap::kMaxPixels);
    const Size loaded{reader.Width(), reader.Height()};
    const CropArea area = CropToScreenArea(loaded, screen, mode);
    Bitmap picture(area.size.width, area.size.height, Bitmap::Unfilled{});
    StartJpeg(reader, path);

    CroppedDecode decode(reader, path);
    int left = std::max(0, area.origin.x - kMargin);
    decode.Columns(left, std::min(loaded.width, area.origin.x + area.size.width + kMargin));
    const std::size_t skipped = static_cast<std::size_t>(area.origin.x - left) * 3;

    decode.PassTo(std::max(0, area.origin.y - kMargin));
    while (reader.RowsRead() < area.origin.y) decode.Read();
    for (int y = 0; y < area.size.height; ++y) {
        std::memcpy(picture.Row(y), decode.Read() + skipped, picture.RowBytes());
    }
    // The rows below are passed over, not skipped: their data is still decoded (without being
    // turned into pixels), so that what fails the whole decode there fails this one too: a marker
    // in the data, or data that ends before the last row. The last row is read, since libjpeg
    // skipping to the end reads nothing.
    decode.PassTo(loaded.height - 1);
    if (reader.RowsRead() < loaded.height) decode.Read();
    if (!reader.Finish()) {
        throw JpegError(reader, path);
    }
    return CroppedPicture{std::move(picture), loaded};
}

}  // namespace imaging
