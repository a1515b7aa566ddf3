/*
 * Checks a PNG held in memory and hands out its rows as blue, green, red through libspng. The
 * constructor does the checking: header, chunk frame and pixel count come before the pixel format
 * is chosen and decoding starts. A picture without interlacing is then decoded a row per ReadRow
 * call into one buffer, while an interlaced one is already complete and ReadRow only steps through
 * it. The libspng status that ends the work is kept in status_, from which Error() builds the
 * message, whether the constructor throws it or ReadRow returns false.
 */
#include "imaging/codecs/png_decoder.h"

#include <spng.h>

#include <cstring>
#include <vector>

#include "fileio/c_deleter.h"
#include "imaging/codecs/exif_orientation.h"
#include "imaging/codecs/picture_format.h"
#include "imaging/codecs/pixel_conversion.h"
#include "imaging/imaging_error.h"
#include "imaging/imaging_messages.h"

namespace imaging {

namespace {

// Ancillary chunks (text, profiles) beyond this are refused, so a file cannot make libspng hold
// more than this for them.
constexpr std::size_t kChunkLimit = std::size_t{64} << 20;

constexpr std::uint8_t kPngSignatureBytes = 8;
constexpr std::uint8_t kGreyAlpha = 4;
constexpr std::uint8_t kRgbAlpha = 6;

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
           bytes[3];
}

// Null when the file's chunks (length, type, data, checksum each) lead to an IEND chunk that ends
// the file; else the reason. Only the frame is walked here: libspng checks the checksums as it
// reads the chunks, but for IEND's, whose data is empty and so its checksum always the same.
const char* DamageOfChunkFrame(std::span<const std::uint8_t> file) {
    constexpr std::uint8_t kIendChunk[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    std::uint64_t at = kPngSignatureBytes;
    // The first test keeps the subtraction from wrapping below zero; 12 bytes is the smallest
    // chunk, one with no data.
    while (file.size() >= at && file.size() - at >= 12) {
        const std::uint8_t* chunk = file.data() + at;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) {
            // Comparing all 12 bytes checks IEND's zero length and its checksum together; bytes
            // after it count as damage.
            if (std::memcmp(chunk, kIendChunk, sizeof kIendChunk) != 0 || file.size() - at != 12) {
                return messages::kDamaged;
            }
            return nullptr;
        }
        // Length, type and checksum take 12 bytes besides the data: a 13-byte IHDR at 8 leads to
        // 33. In 64 bits a length near 2^32 cannot wrap and send the walk backwards.
        at += std::uint64_t{12} + BigEndian32(chunk);
        if (at > file.size()) {
            break;
        }
    }
    return messages::kTruncated;
}

// Statuses for data that ends early read as truncated; anything else but lack of memory reads as
// damage.
const char* PhraseOfStatus(int status) {
    return status == SPNG_EMEM ? messages::kOutOfMemory
           : status == SPNG_IO_EOF || status == SPNG_EOF || status == SPNG_EIDAT_TOO_SHORT
               ? messages::kTruncated
               : messages::kDamaged;
}

class PngRows : public RowDecoder {
public:
    PngRows(std::span<const std::uint8_t> file, const std::string& name, std::int64_t maxPixels)
        : context_(spng_ctx_new(0)), name_(name) {
        if (!context_) {
            throw ReadFailure(PictureFormat::Png, name, Phrase{messages::kOutOfMemory, {}});
        }
        spng_ctx* c = context_.get();
        spng_set_chunk_limits(c, kChunkLimit, kChunkLimit);
        // The largest int, so that StoredSize can cast both dimensions without loss.
        spng_set_image_limits(c, 0x7FFFFFFF, 0x7FFFFFFF);
        spng_set_crc_action(c, SPNG_CRC_ERROR, SPNG_CRC_ERROR);
        Check(spng_set_png_buffer(c, file.data(), file.size()));
        Check(spng_get_ihdr(c, &header_));
        // The walk starts just past the signature without looking at it, so it comes after libspng
        // has accepted the header.
        if (const char* damage = DamageOfChunkFrame(file)) {
            throw ReadFailure(PictureFormat::Png, name, Phrase{damage, {}});
        }
        CheckPixelCount(PictureFormat::Png, name, header_.width, header_.height, maxPixels);

        spng_exif exif{};
        // Any other status, as when there is no eXIf chunk, leaves the orientation at 1.
        if (spng_get_exif(c, &exif) == 0) {
            orientation_ = ExifOrientation({reinterpret_cast<const std::uint8_t*>(exif.data), exif.length});
        }
        spng_trns transparency{};
        const bool hasAlpha = header_.color_type == kGreyAlpha || header_.color_type == kRgbAlpha ||
                              spng_get_trns(c, &transparency) == 0;
        // 16-bit pictures take four channels even without alpha, so one conversion serves them; a
        // row 100 wide is then 100 x 4 x 2 = 800 bytes.
        format_ = header_.bit_depth == 16 ? SPNG_FMT_RGBA16 : hasAlpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
        const std::size_t channels = format_ == SPNG_FMT_RGB8 ? 3 : 4;
        const std::size_t bytes = format_ == SPNG_FMT_RGBA16 ? 2 : 1;
        rowBytes_ = static_cast<std::size_t>(header_.width) * channels * bytes;

        if (header_.interlace_method == SPNG_INTERLACE_NONE) {
            // With no buffer and the progressive flag this only prepares the decode;
            // spng_decode_row delivers the rows later.
            Check(spng_decode_image(c, nullptr, 0, format_, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE));
            row_.resize(rowBytes_);
        } else {
            // The passes cover the picture several times: decoded whole first.
            whole_.resize(rowBytes_ * header_.height);
            Check(spng_decode_image(c, whole_.data(), rowBytes_ * header_.height, format_, SPNG_DECODE_TRNS));
            Check(spng_decode_chunks(c));
        }
    }

    Size StoredSize() const override {
        return Size{static_cast<int>(header_.width), static_cast<int>(header_.height)};
    }
    int Orientation() const override { return orientation_; }

    bool ReadRow(std::uint8_t* bgr) override {
        const std::uint8_t* row = nullptr;
        if (whole_.empty()) {
            int status = spng_decode_row(context_.get(), row_.data(), rowBytes_);
            // After the last row: the chunks up to IEND, so that their checksums are checked too.
            if (status == SPNG_EOI) {
                status = spng_decode_chunks(context_.get());
            }
            if (status != 0) {
                status_ = status;
                return false;
            }
            row = row_.data();
        } else {
            // Nothing here stops at the last row: the caller may ask for at most
            // StoredSize().height rows.
            row = whole_.data() + rowBytes_ * next_;
        }
        ++next_;
        const int width = static_cast<int>(header_.width);
        if (format_ == SPNG_FMT_RGB8) {
            RgbToBgr(row, width, bgr);
        } else if (format_ == SPNG_FMT_RGBA8) {
            RgbaToBgr(row, width, bgr);
        } else {
            std::vector<std::uint16_t>& words = words_;
            words.resize(static_cast<std::size_t>(width) * 4);
            // Copied rather than cast, since an array of bytes may not be read through a 16-bit
            // pointer; rowBytes_ is 8 x width here, exactly the size of words.
            std::memcpy(words.data(), row, rowBytes_);
            Rgba16ToBgr(words.data(), width, bgr);
        }
        return true;
    }

    ImagingError Error() const override {
        return ReadFailure(PictureFormat::Png, name_,
                           LibraryReason("libspng", spng_strerror(status_), name_, PhraseOfStatus(status_)));
    }

private:
    void Check(int status) {
        if (status != 0) {
            // Stored before the throw, since Error() reads it.
            status_ = status;
            throw Error();
        }
    }

    std::unique_ptr<spng_ctx, fileio::CDeleter<spng_ctx_free>> context_;
    spng_ihdr header_{};
    int format_ = SPNG_FMT_RGB8;
    std::size_t rowBytes_ = 0;
    int orientation_ = 1;
    std::vector<std::uint8_t> row_;
    std::vector<std::uint8_t> whole_;
    std::vector<std::uint16_t> words_;
    std::uint32_t next_ = 0;
    std::string name_;
    int status_ = 0;
};

}  // namespace

std::unique_ptr<RowDecoder> OpenPng(std::span<const std::uint8_t> file, const std::string& name,
                                    std::int64_t maxPixels) {
    return std::make_unique<PngRows>(file, name, maxPixels);
}

}  // namespace imaging
