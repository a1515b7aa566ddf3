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

// True when the compressed data after the first scan's header holds no marker but restart
// markers up to the end-of-image marker. Any other marker there, data that ends with the file
// (cut short: the rows without data must fail the decode), or a file whose segments do not lead
// to a scan, is left to the decoder. Inside the data a 0xFF byte is followed by 0x00 (a stuffed 0xFF), by
// further 0xFF (fill) or by a marker.
bool OnlyRestartMarkersInTheData(const std::vector<std::uint8_t>& bytes) {
    const auto isRestart = [](std::uint8_t code) { return code >= 0xD0 && code <= 0xD7; };
    const std::size_t size = bytes.size();
    std::size_t at = 2;  // after the start-of-image marker
    for (;;) {
        if (at + 1 >= size || bytes[at] != 0xFF) return false;
        const std::uint8_t code = bytes[at + 1];
        if (code == 0xFF) {
            ++at;
            continue;
        }
        if (code == 0x01 || isRestart(code)) {  // markers without a length
            at += 2;
            continue;
        }
        if (at + 3 >= size) return false;
        const std::size_t length = (std::size_t{bytes[at + 2]} << 8) | bytes[at + 3];
        if (length < 2) return false;
        at += 2 + length;
        if (code == 0xDA) break;  // start of scan: the data follows its header
    }
    while (at < size) {
        const void* found = std::memchr(bytes.data() + at, 0xFF, size - at);
        if (found == nullptr) return false;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes.data()) + 1;
        while (at < size && bytes[at] == 0xFF) ++at;
        if (at >= size) return false;
        const std::uint8_t code = bytes[at++];
        if (code == 0x00 || isRestart(code)) continue;
        return code == 0xD9;
    }
    return false;
}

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
    // The rows below need no decoding when nothing there can fail the whole decode: damaged
    // data is only a warning to libjpeg; what fails is a marker in the data, read at the end, or
    // data that ends before the rows do.
    if (OnlyRestartMarkersInTheData(ReadFileBytes(path))) {
        decode.PassTo(loaded.height);
    } else {
        decode.PassTo(loaded.height - 1);
        if (reader.RowsRead() < loaded.height) decode.Read();
    }
    if (!reader.Finish()) {
        throw JpegError(reader, path);
    }
    return CroppedPicture{std::move(picture), loaded};
}

}  // namespace imaging
