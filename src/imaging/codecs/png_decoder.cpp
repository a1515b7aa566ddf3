#include "imaging/codecs/png_decoder.h"

#include <spng.h>

#include <cstring>
#include <vector>

#include "imaging/codecs/exif_orientation.h"
#include "imaging/codecs/picture_format.h"
#include "imaging/codecs/pixel_conversion.h"
#include "imaging/imaging_error.h"

namespace imaging {

namespace {

// Ancillary chunks (text, profiles) beyond this are refused, so a file cannot make libspng hold
// more than this for them.
constexpr std::size_t kChunkLimit = std::size_t{64} << 20;

constexpr std::uint8_t kGreyAlpha = 4;
constexpr std::uint8_t kRgbAlpha = 6;

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

class PngRows : public RowDecoder {
public:
    PngRows(std::span<const std::uint8_t> file, const std::string& name, std::int64_t maxPixels)
        : context_(spng_ctx_new(0)) {
        const std::string failure = ReadFailure(PictureFormat::Png, name);
        if (!context_) {
            throw ImagingError(failure + "メモリが足りません");
        }
        spng_ctx* c = context_.get();
        spng_set_chunk_limits(c, kChunkLimit, kChunkLimit);
        spng_set_image_limits(c, 0x7FFFFFFF, 0x7FFFFFFF);
        Check(spng_set_png_buffer(c, file.data(), file.size()), failure);
        Check(spng_get_ihdr(c, &header_), failure);
        CheckPixelCount(PictureFormat::Png, name, header_.width, header_.height, maxPixels);

        spng_exif exif{};
        if (spng_get_exif(c, &exif) == 0) {
            orientation_ = ExifOrientation({reinterpret_cast<const std::uint8_t*>(exif.data), exif.length});
        }
        spng_trns transparency{};
        const bool hasAlpha = header_.color_type == kGreyAlpha || header_.color_type == kRgbAlpha ||
                              spng_get_trns(c, &transparency) == 0;
        format_ = header_.bit_depth == 16 ? SPNG_FMT_RGBA16 : hasAlpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
        const std::size_t channels = format_ == SPNG_FMT_RGB8 ? 3 : 4;
        const std::size_t bytes = format_ == SPNG_FMT_RGBA16 ? 2 : 1;
        rowBytes_ = static_cast<std::size_t>(header_.width) * channels * bytes;

        if (header_.interlace_method == SPNG_INTERLACE_NONE) {
            Check(spng_decode_image(c, nullptr, 0, format_, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE),
                  failure);
            row_.resize(rowBytes_);
        } else {
            // The passes cover the picture several times: decoded whole first.
            whole_.resize(rowBytes_ * header_.height);
            Check(spng_decode_image(c, whole_.data(), rowBytes_ * header_.height, format_, SPNG_DECODE_TRNS),
                  failure);
        }
    }

    Size StoredSize() const override {
        return Size{static_cast<int>(header_.width), static_cast<int>(header_.height)};
    }
    int Orientation() const override { return orientation_; }

    bool ReadRow(std::uint8_t* bgr) override {
        const std::uint8_t* row = nullptr;
        if (whole_.empty()) {
            const int status = spng_decode_row(context_.get(), row_.data(), rowBytes_);
            if (status != 0 && status != SPNG_EOI) {
                message_ = spng_strerror(status);
                return false;
            }
            row = row_.data();
        } else {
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
            std::memcpy(words.data(), row, rowBytes_);
            Rgba16ToBgr(words.data(), width, bgr);
        }
        return true;
    }

    std::string Message() const override { return message_; }

private:
    static void Check(int status, const std::string& failure) {
        if (status != 0) {
            throw ImagingError(failure + spng_strerror(status));
        }
    }

    std::unique_ptr<spng_ctx, ContextFree> context_;
    spng_ihdr header_{};
    int format_ = SPNG_FMT_RGB8;
    std::size_t rowBytes_ = 0;
    int orientation_ = 1;
    std::vector<std::uint8_t> row_;
    std::vector<std::uint8_t> whole_;
    std::vector<std::uint16_t> words_;
    std::uint32_t next_ = 0;
    std::string message_;
};

}  // namespace

std::unique_ptr<RowDecoder> OpenPng(std::span<const std::uint8_t> file, const std::string& name,
                                    std::int64_t maxPixels) {
    return std::make_unique<PngRows>(file, name, maxPixels);
}

}  // namespace imaging
