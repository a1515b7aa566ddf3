/*
 * Decodes BMP pictures from memory or from an open file into a Bitmap. ByteStream hides which of
 * the two it is and moves forward only; BmpDecoder reads from it first the headers, then masks or
 * palette, then the pixels. ReadHeaders settles size, depth, compression and colour tables in the
 * fields, and the row and run-length decoders rely on those checks. Whatever does not fit ends in
 * Fail, which throws an error naming the picture, so no half-decoded bitmap is returned.
 */
#include "imaging/codecs/bmp_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "imaging/codecs/picture_format.h"
#include "imaging/file_bytes.h"
#include "imaging/imaging_error.h"
#include "imaging/imaging_messages.h"

namespace imaging {

namespace {

// The numbers are those of the header's compression field; CheckFormat refuses values not listed
// here.
enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// Offsets in ReadHeaders count from the start of the file: the info header begins at 14 with its
// own size, so its next field is at 18.
constexpr std::uint64_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kInfoHeaderBytes = 40;

// 268435456 -> "268,435,456"
std::string Decimal(std::int64_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: in 1234567 before the 2
        // and the 5. The test for the minus sign keeps -123456 from becoming "-,123,456".
        if (i > 0 && (digits.size() - i) % 3 == 0 && digits[i - 1] != '-') {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

// One colour component of a bit-field pixel: its mask, where it starts, and its largest value.
struct MaskChannel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint64_t maximum = 0;

    // The mask 0x03E0 gives shift 5 and maximum 31. A zero mask is left out because countr_zero
    // would return 32, and shifting a 32-bit value that far is undefined.
    explicit MaskChannel(std::uint32_t m = 0) : mask(m) {
        if (mask != 0) {
            shift = std::countr_zero(mask);
            maximum = mask >> shift;
        }
    }
    // Scales the component to 0 ... 255, rounding to nearest.
    std::uint8_t Extract(std::uint32_t pixel) const {
        // A channel without a mask reads as 0, which also avoids dividing by zero below.
        if (maximum == 0) {
            return 0;
        }
        const std::uint64_t value = (pixel & mask) >> shift;
        // With maximum 31 the value 16 becomes (4080 + 15) / 31 = 132. The 64 bits matter for wide
        // masks, where value * 255 would not fit in 32.
        return static_cast<std::uint8_t>((value * 255 + maximum / 2) / maximum);
    }
};

// The file's bytes in order, from memory or from an open file, with the file's size known first
// so that every field can be checked against it before anything is read or allocated.
class ByteStream {
public:
    // Only a view is kept, so the memory must outlive the stream.
    explicit ByteStream(std::span<const std::uint8_t> memory) : memory_(memory), size_(memory.size()) {}
    // The file stays the caller's to close and must stand at its start, because positions are
    // counted from 0. If its size cannot be told, size_ stays 0 and reading any byte fails.
    explicit ByteStream(std::FILE* file) : file_(file) {
        struct stat status {};
        if (::fstat(::fileno(file), &status) == 0 && status.st_size > 0) {
            size_ = static_cast<std::uint64_t>(status.st_size);
        }
    }

    std::uint64_t Size() const { return size_; }
    std::uint64_t Position() const { return position_; }

    // The next `count` bytes into `to`; false when the data ends first.
    bool Take(std::uint8_t* to, std::size_t count) {
        // Compared with what is left instead of adding to the position, so a huge count cannot
        // wrap around.
        if (count > size_ - std::min(position_, size_)) {
            return false;
        }
        if (file_ == nullptr) {
            std::memcpy(to, memory_.data() + position_, count);
        } else if (std::fread(to, 1, count, file_) != count) {
            return false;
        }
        position_ += count;
        return true;
    }

    // Moves on to `at` (not back); false when that is past the end.
    bool SkipTo(std::uint64_t at) {
        if (at < position_ || at > size_) {
            return false;
        }
        // An open file is moved by the distance from the current position; for memory, changing
        // position_ is enough.
        if (file_ != nullptr && at > position_ &&
            ::fseeko(file_, static_cast<off_t>(at - position_), SEEK_CUR) != 0) {
            return false;
        }
        position_ = at;
        return true;
    }

private:
    std::span<const std::uint8_t> memory_;
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

// Decodes one picture from one stream. Decode is meant to run once per object, since the stream
// cannot go back and head_ keeps growing from what it holds. The stream and the name are held by
// reference and must outlive the decoder.
class BmpDecoder {
public:
    BmpDecoder(ByteStream& stream, const std::string& name, std::int64_t maxPixels)
        : stream_(stream), name_(name), maxPixels_(maxPixels) {}

    Bitmap Decode() {
        ReadHeaders();
        // Made only after ReadHeaders has checked the size against the limit.
        Bitmap picture(width_, static_cast<int>(rows_));
        if (compression_ == kRle8 || compression_ == kRle4) {
            DecodeRle(picture);
        } else {
            DecodeRows(picture);
        }
        return picture;
    }

private:
    [[noreturn]] void Fail(const char* reason, std::vector<std::string> arguments = {}) const {
        throw ReadFailure(PictureFormat::Bmp, name_, Phrase{reason, std::move(arguments)});
    }

    // The headers are checked against the file's size before they are read, so a read that falls
    // short afterwards means the file changed under us.
    void Need(std::uint64_t at, std::uint64_t count, const char* reason) const {
        // The first test keeps the subtraction in the second from wrapping below zero.
        if (at > stream_.Size() || count > stream_.Size() - at) {
            Fail(reason);
        }
    }
    // Reads the headers' bytes up to `end` into head_.
    void ReadHeadTo(std::uint64_t end, const char* reason) {
        // Only the bytes not yet held are taken, so head_[i] remains byte i of the file.
        // Successive calls must not name a smaller end.
        const std::size_t had = head_.size();
        head_.resize(static_cast<std::size_t>(end));
        if (!stream_.Take(head_.data() + had, head_.size() - had)) {
            Fail(reason);
        }
    }
    // Little-endian, at an offset from the start of the file. ReadHeadTo must have loaded both
    // bytes before, as with the four of U32.
    std::uint16_t U16(std::uint64_t at) const {
        return static_cast<std::uint16_t>(head_[at] | head_[at + 1] << 8);
    }
    std::uint32_t U32(std::uint64_t at) const {
        return static_cast<std::uint32_t>(head_[at]) | static_cast<std::uint32_t>(head_[at + 1]) << 8 |
               static_cast<std::uint32_t>(head_[at + 2]) << 16 |
               static_cast<std::uint32_t>(head_[at + 3]) << 24;
    }

    // Reads in growing steps, each checked before the next: signature, header size, whole header,
    // masks, palette. It leaves the stream at the first pixel byte, where DecodeRows and DecodeRle
    // start.
    void ReadHeaders() {
        // The signature first: a file that is no BMP is refused after its first two bytes.
        if (stream_.Size() < 2) {
            Fail(messages::kNotBmp);
        }
        ReadHeadTo(2, messages::kNotBmp);
        if (head_[0] != 'B' || head_[1] != 'M') {
            Fail(messages::kNotBmp);
        }
        // These 18 bytes reach through the info header's size field, which tells how much more to
        // read.
        Need(0, kFileHeaderBytes + 4, messages::kHeaderCut);
        ReadHeadTo(kFileHeaderBytes + 4, messages::kHeaderCut);
        const std::uint64_t dataOffset = U32(10);
        headerBytes_ = U32(14);
        const bool core = headerBytes_ == kCoreHeaderBytes;
        if (!core && headerBytes_ != 40 && headerBytes_ != 52 && headerBytes_ != 56 && headerBytes_ != 108 &&
            headerBytes_ != 124) {
            Fail(messages::kUnsupportedHeaderSize, {std::to_string(headerBytes_)});
        }
        Need(kFileHeaderBytes, headerBytes_, messages::kHeaderCut);
        ReadHeadTo(kFileHeaderBytes + headerBytes_, messages::kHeaderCut);

        std::int64_t width = 0;
        std::int64_t height = 0;
        std::uint32_t colours = 0;
        // The 12-byte header has unsigned 16-bit sizes and neither compression nor colour count.
        // So compression_ stays kRgb, colours stays 0, and the picture is bottom-up.
        if (core) {
            width = U16(18);
            height = U16(20);
            bitsPerPixel_ = U16(24);
        } else {
            width = static_cast<std::int32_t>(U32(18));
            height = static_cast<std::int32_t>(U32(22));
            bitsPerPixel_ = U16(28);
            compression_ = U32(30);
            colours = U32(46);
        }
        topDown_ = height < 0;
        // Negated in 64 bits, where even -2147483648 has a positive counterpart.
        rows_ = topDown_ ? -height : height;
        if (width <= 0 || rows_ == 0) {
            Fail(messages::kBadWidthOrHeight, {std::to_string(width), std::to_string(height)});
        }
        // Both factors are at most 2^31, so the 64-bit product cannot overflow.
        if (width * rows_ > maxPixels_) {
            Fail(messages::kPictureTooLarge,
                 {std::to_string(width), std::to_string(rows_), Decimal(maxPixels_)});
        }
        width_ = static_cast<int>(width);
        // Must come before the masks and palette, which are chosen by a depth and compression
        // known to be valid.
        CheckFormat();

        std::uint64_t headerEnd = kFileHeaderBytes + headerBytes_;
        if (compression_ == kBitFields || compression_ == kAlphaBitFields) {
            // A 40-byte header is followed by the masks; the larger headers hold them.
            const std::uint64_t masksAt = kFileHeaderBytes + kInfoHeaderBytes;
            if (headerBytes_ == kInfoHeaderBytes) {
                // The fourth mask, for alpha, counts towards the end of the headers (54 + 16 =
                // 70), but only the three colour masks are read.
                headerEnd += compression_ == kAlphaBitFields ? 16 : 12;
                Need(masksAt, 12, messages::kBitMasksCut);
                ReadHeadTo(masksAt + 12, messages::kBitMasksCut);
            }
            // Offset 54 serves both cases: the masks follow a 40-byte header there, and a header
            // of 52 bytes or more has them at the same place, ending at 66.
            red_ = MaskChannel(U32(masksAt));
            green_ = MaskChannel(U32(masksAt + 4));
            blue_ = MaskChannel(U32(masksAt + 8));
        } else if (bitsPerPixel_ == 16) {
            red_ = MaskChannel(0x7C00);
            green_ = MaskChannel(0x03E0);
            blue_ = MaskChannel(0x001F);
        } else if (bitsPerPixel_ == 32) {
            red_ = MaskChannel(0x00FF0000);
            green_ = MaskChannel(0x0000FF00);
            blue_ = MaskChannel(0x000000FF);
        }

        // The pixels may start after a gap but not inside the headers. ReadPalette relies on this
        // when it subtracts start from dataOffset.
        if (dataOffset < headerEnd || dataOffset > stream_.Size()) {
            Fail(messages::kBadPixelDataOffset, {std::to_string(dataOffset)});
        }
        dataOffset_ = dataOffset;
        if (bitsPerPixel_ <= 8) {
            // Palette entries take 3 bytes after the 12-byte header and 4 after the others.
            ReadPalette(headerEnd, dataOffset, core ? 3 : 4, colours);
        }
        if (!stream_.SkipTo(dataOffset)) {
            Fail(messages::kBadPixelDataOffset, {std::to_string(dataOffset)});
        }
    }

    void CheckFormat() const {
        const auto bits = bitsPerPixel_;
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
            Fail(messages::kUnsupportedBitCount, {std::to_string(bits)});
        }
        const bool fits =
            compression_ == kRgb || (compression_ == kRle8 && bits == 8) ||
            (compression_ == kRle4 && bits == 4) ||
            ((compression_ == kBitFields || compression_ == kAlphaBitFields) && (bits == 16 || bits == 32));
        // Tested before fits, so that an unknown compression gets its own message and not the one
        // about a wrong bit count.
        if (compression_ != kRgb && compression_ != kRle8 && compression_ != kRle4 &&
            compression_ != kBitFields && compression_ != kAlphaBitFields) {
            Fail(messages::kUnsupportedCompression, {std::to_string(compression_)});
        }
        if (!fits) {
            Fail(messages::kBadCompressionForBits, {std::to_string(compression_), std::to_string(bits)});
        }
        // DecodeRle counts rows from the bottom, so a run-length picture stored top row first is
        // refused.
        if (topDown_ && compression_ != kRgb && compression_ != kBitFields &&
            compression_ != kAlphaBitFields) {
            Fail(messages::kTopDownRle);
        }
    }

    // The palette lies between the headers and the pixels; a declared palette longer than that
    // room is cut to what fits (common in files written by old programs).
    void ReadPalette(std::uint64_t start, std::uint64_t dataOffset, std::uint64_t entryBytes,
                     std::uint32_t declared) {
        const std::uint64_t most = std::uint64_t{1} << bitsPerPixel_;
        // No declared number means a full palette, for example 16 entries at 4 bits; a number
        // above that is cut to it.
        std::uint64_t count = declared == 0 || declared > most ? most : declared;
        // With headers ending at 54 and pixels at 118, 4-byte entries leave room for (118 - 54) /
        // 4 = 16, even if 256 are declared.
        count = std::min(count, (dataOffset - start) / entryBytes);
        // Refusing an empty palette also guarantees the entry 0 that DecodeRle fills the picture
        // with.
        if (count == 0) {
            Fail(messages::kNoPalette);
        }
        std::vector<std::uint8_t> entries(static_cast<std::size_t>(count * entryBytes));
        if (!stream_.SkipTo(start) || !stream_.Take(entries.data(), entries.size())) {
            Fail(messages::kNoPalette);
        }
        palette_.resize(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < palette_.size(); ++i) {
            const std::uint8_t* entry = entries.data() + i * entryBytes;
            // Entries are stored blue, green, red; a fourth byte is skipped.
            palette_[i] = Rgb{entry[2], entry[1], entry[0]};
        }
    }

    // A palette may be shorter than the depth allows, so a pixel can name a missing entry; it
    // becomes black.
    Rgb PaletteColour(unsigned index) const { return index < palette_.size() ? palette_[index] : Rgb{}; }

    static void Put(std::uint8_t* pixel, Rgb colour) {
        pixel[0] = colour.blue;
        pixel[1] = colour.green;
        pixel[2] = colour.red;
    }

    void DecodeRows(Bitmap& picture) {
        const std::uint64_t bits = static_cast<std::uint64_t>(width_) * bitsPerPixel_;
        // Rows are padded to 32 bits: 5 pixels at 4 bits are 20 bits, giving a stride of 4 bytes
        // of which 3 hold pixels.
        const std::uint64_t stride = (bits + 31) / 32 * 4;
        const std::uint64_t rowBytes = (bits + 7) / 8;
        // The last row may lack its padding.
        if (stride * static_cast<std::uint64_t>(rows_ - 1) + rowBytes > stream_.Size() - dataOffset_) {
            Fail(messages::kPixelDataCut);
        }
        std::vector<std::uint8_t> source(static_cast<std::size_t>(stride));
        for (std::int64_t r = 0; r < rows_; ++r) {
            if (!stream_.Take(source.data(), static_cast<std::size_t>(r + 1 < rows_ ? stride : rowBytes))) {
                Fail(messages::kPixelDataCut);
            }
            // In a bottom-up file the first row read is the lowest of the picture.
            DecodeRow(source.data(), picture.Row(static_cast<int>(topDown_ ? r : rows_ - 1 - r)));
        }
    }
    void DecodeRow(const std::uint8_t* source, std::uint8_t* target) const {
        for (int x = 0; x < width_; ++x, target += 3) {
            switch (bitsPerPixel_) {
                case 1:
                    // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted right by
                    // 5.
                    Put(target, PaletteColour((source[x >> 3] >> (7 - (x & 7))) & 1U));
                    break;
                case 4:
                    // The even pixel of each pair sits in the upper half of the byte.
                    Put(target, PaletteColour((x & 1) == 0 ? source[x >> 1] >> 4 : source[x >> 1] & 0x0FU));
                    break;
                case 8:
                    Put(target, PaletteColour(source[x]));
                    break;
                case 24:
                    // The file's order is already the bitmap's blue, green, red.
                    target[0] = source[3 * x];
                    target[1] = source[3 * x + 1];
                    target[2] = source[3 * x + 2];
                    break;
                case 16:
                    PutMasked(target, static_cast<std::uint32_t>(source[2 * x] | source[2 * x + 1] << 8));
                    break;
                default:  // 32
                    PutMasked(target, static_cast<std::uint32_t>(source[4 * x]) |
                                          static_cast<std::uint32_t>(source[4 * x + 1]) << 8 |
                                          static_cast<std::uint32_t>(source[4 * x + 2]) << 16 |
                                          static_cast<std::uint32_t>(source[4 * x + 3]) << 24);
                    break;
            }
        }
    }

    void PutMasked(std::uint8_t* target, std::uint32_t pixel) const {
        target[0] = blue_.Extract(pixel);
        target[1] = green_.Extract(pixel);
        target[2] = red_.Extract(pixel);
    }

    // RLE8 and RLE4: pairs of (count, value) runs and escapes (end of line, end of picture,
    // delta, absolute run). Rows go from the bottom up. A run past the end of its row or a
    // delta out of the picture is damage, not something to clip.
    void DecodeRle(Bitmap& picture) {
        // Pixels skipped by a delta or an early end of line or picture keep this colour.
        picture.Fill(palette_[0]);
        const bool four = compression_ == kRle4;
        std::int64_t x = 0;
        std::int64_t y = 0;  // counted from the bottom row
        // Valid only while y is below rows_; the run branches check that before they write.
        auto pixel = [&](std::int64_t column) {
            return picture.Row(static_cast<int>(rows_ - 1 - y)) + 3 * column;
        };
        auto left = [&] { return stream_.Size() - stream_.Position(); };
        std::uint8_t pair[2];
        std::uint8_t absolute[256];
        while (true) {
            if (left() < 2) {
                // The last end of line has moved y past the top row, so the picture is complete.
                if (y >= rows_) {
                    return;  // all rows done; the end marker is missing, nothing else is
                }
                Fail(messages::kPixelDataCut);
            }
            if (!stream_.Take(pair, 2)) {
                Fail(messages::kPixelDataCut);
            }
            const unsigned count = pair[0];
            const unsigned value = pair[1];
            if (count > 0) {
                // y can equal rows_ after the last end of line. The whole run is checked before
                // its first pixel is written.
                if (y >= rows_ || x + count > width_) {
                    Fail(messages::kRleRunPastRow);
                }
                for (unsigned i = 0; i < count; ++i, ++x) {
                    // In RLE4 the two halves of the byte alternate: count 3 with value 0x12 gives
                    // the indices 1, 2, 1.
                    const unsigned index = !four ? value : (i & 1) == 0 ? value >> 4 : value & 0x0FU;
                    Put(pixel(x), PaletteColour(index));
                }
            } else if (value == 0) {  // end of line
                x = 0;
                // y is not limited here; the next run or delta tests it before anything is
                // written.
                ++y;
            } else if (value == 1) {  // end of picture
                return;
            } else if (value == 2) {  // delta: right and up
                if (!stream_.Take(pair, 2)) {
                    Fail(messages::kPixelDataCut);
                }
                x += pair[0];
                y += pair[1];
                // Landing exactly on the right or top edge is allowed, since nothing is written
                // yet; a run starting there is refused.
                if (x > width_ || y > rows_) {
                    Fail(messages::kRleMoveOutside);
                }
            } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
                // value is 3 to 255 here, so absolute is large enough. In RLE4, 5 pixels take 3
                // bytes.
                const std::size_t bytes = four ? (value + 1) / 2 : value;
                if (!stream_.Take(absolute, bytes)) {
                    Fail(messages::kPixelDataCut);
                }
                if (y >= rows_ || x + value > width_) {
                    Fail(messages::kRleRunPastRow);
                }
                for (unsigned i = 0; i < value; ++i, ++x) {
                    const std::uint8_t byte = absolute[four ? i / 2 : i];
                    const unsigned index = !four ? byte : (i & 1) == 0 ? byte >> 4 : byte & 0x0FU;
                    Put(pixel(x), PaletteColour(index));
                }
                // An odd number of bytes is followed by one filler byte. If the data ends before
                // it, the check at the top of the loop decides whether the picture is complete.
                if ((bytes & 1) != 0 && left() > 0) {
                    stream_.Take(absolute, 1);
                }
            }
        }
    }

    ByteStream& stream_;
    const std::string& name_;
    std::int64_t maxPixels_;
    // The file's first bytes as far as read, indexed by their offset in the file.
    std::vector<std::uint8_t> head_;
    std::uint32_t headerBytes_ = 0;
    int width_ = 0;
    // 64 bits wide, because a height of -2147483648 gives 2147483648 rows.
    std::int64_t rows_ = 0;
    bool topDown_ = false;
    unsigned bitsPerPixel_ = 0;
    std::uint32_t compression_ = kRgb;
    // Set only for 16 and 32 bits per pixel, the depths that go through PutMasked.
    MaskChannel red_, green_, blue_;
    std::vector<Rgb> palette_;
    std::uint64_t dataOffset_ = 0;
};

}  // namespace

// Decodes straight from the caller's memory, without a copy of the file; name appears only in
// error messages.
Bitmap DecodeBmp(std::span<const std::uint8_t> file, const std::string& name, std::int64_t maxPixels) {
    ByteStream stream(file);
    return BmpDecoder(stream, name, maxPixels).Decode();
}

Bitmap ReadBmpFile(const std::string& path) {
    // Declared before the stream, which only borrows the handle's pointer, so the file stays open
    // until decoding has ended or thrown.
    const FileHandle file = OpenFileForReading(path);
    ByteStream stream(file.get());
    return BmpDecoder(stream, path, Bitmap::kMaxPixels).Decode();
}

}  // namespace imaging
