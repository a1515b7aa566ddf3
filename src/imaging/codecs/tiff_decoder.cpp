#include "imaging/codecs/tiff_decoder.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fileio/c_deleter.h"
#include "imaging/codecs/picture_format.h"
#include "imaging/codecs/pixel_conversion.h"
#include "imaging/imaging_error.h"
#include "imaging/imaging_messages.h"

namespace imaging {

namespace {

// No single buffer libtiff allocates for a damaged file may pass this.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{1} << 30;
// A strip up to this size is read whole; a larger one (a picture stored as one strip) row by row,
// so that a fitted picture never needs its whole decode in memory.
constexpr tmsize_t kMaxStripBuffer = tmsize_t{16} << 20;

// The file in memory, as libtiff's client procedures see it.
struct MemoryFile {
    std::span<const std::uint8_t> bytes;
    toff_t position = 0;
};

extern "C" tmsize_t TiffReadFromMemory(thandle_t handle, void* buffer, tmsize_t size) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (size < 0 || file->position >= file->bytes.size()) {
        return 0;
    }
    const tmsize_t count = static_cast<tmsize_t>(
        std::min<toff_t>(static_cast<toff_t>(size), file->bytes.size() - file->position));
    std::memcpy(buffer, file->bytes.data() + file->position, static_cast<std::size_t>(count));
    file->position += static_cast<toff_t>(count);
    return count;
}

extern "C" tmsize_t TiffRefuseWrite(thandle_t, void*, tmsize_t) { return -1; }

extern "C" toff_t TiffSeekInMemory(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR) {
        base = file->position;
    } else if (whence == SEEK_END) {
        base = file->bytes.size();
    }
    if (offset > ~toff_t{0} - base) {
        return static_cast<toff_t>(-1);
    }
    file->position = base + offset;
    return file->position;
}

extern "C" int TiffCloseMemory(thandle_t) { return 0; }
extern "C" toff_t TiffMemorySize(thandle_t handle) { return static_cast<MemoryFile*>(handle)->bytes.size(); }
// The file is in memory already: libtiff reads it in place, as from a mapped file.
extern "C" int TiffMapMemory(thandle_t handle, void** base, toff_t* size) {
    auto* file = static_cast<MemoryFile*>(handle);
    *base = const_cast<std::uint8_t*>(file->bytes.data());
    *size = file->bytes.size();
    return 1;
}
extern "C" void TiffUnmapMemory(thandle_t, void*, toff_t) {}

// libtiff's errors are kept (the first one, which says what went wrong); its warnings dropped.
extern "C" int TiffKeepError(TIFF*, void* user, const char*, const char* format, va_list arguments) {
    auto* message = static_cast<std::string*>(user);
    if (message->empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        *message = text;
    }
    return 1;
}

extern "C" int TiffIgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// One stored sample as a 16-bit value, so 8- and 16-bit rows share the flattening and rounding.
template <typename Sample>
std::uint32_t Wide(Sample value) {
    return sizeof(Sample) == 1 ? std::uint32_t{value} * 257 : std::uint32_t{value};
}

// Grey or RGB samples (8 or 16 bits), with alpha at sample `alpha` when it is not negative, to
// blue, green, red.
template <typename Sample>
void SamplesToBgr(const Sample* from, int width, int samples, bool colour, int alpha, std::uint8_t* to) {
    for (int x = 0; x < width; ++x, from += samples, to += 3) {
        const std::uint32_t opacity = alpha >= 0 ? Wide(from[alpha]) : 65535;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t value = Wide(from[colour ? 2 - c : 0]);
            const std::uint64_t flattened =
                (std::uint64_t{value} * opacity + std::uint64_t{65535} * (65535 - opacity) + 32767) / 65535;
            to[c] = Round16To8(static_cast<std::uint32_t>(flattened));
        }
    }
}

class TiffRows : public RowDecoder {
public:
    TiffRows(std::span<const std::uint8_t> file, const std::string& name, std::int64_t maxPixels)
        : file_{file}, name_(name) {
        const std::unique_ptr<TIFFOpenOptions, fileio::CDeleter<TIFFOpenOptionsFree>> options(
            TIFFOpenOptionsAlloc());
        TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxSingleAllocation);
        TIFFOpenOptionsSetErrorHandlerExtR(options.get(), TiffKeepError, &message_);
        TIFFOpenOptionsSetWarningHandlerExtR(options.get(), TiffIgnoreWarning, nullptr);
        tiff_.reset(TIFFClientOpenExt(name.c_str(), "r", &file_, TiffReadFromMemory, TiffRefuseWrite,
                                      TiffSeekInMemory, TiffCloseMemory, TiffMemorySize, TiffMapMemory,
                                      TiffUnmapMemory, options.get()));
        if (!tiff_) {
            Fail();
        }
        TIFF* t = tiff_.get();
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height)) {
            Fail();
        }
        CheckPixelCount(PictureFormat::Tiff, name, width, height, maxPixels);
        size_ = Size{static_cast<int>(width), static_cast<int>(height)};

        std::uint16_t orientation = ORIENTATION_TOPLEFT;
        TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &orientation);
        orientation_ = orientation >= 1 && orientation <= 8 ? orientation : 1;

        if (!ReadsRowByRow()) {
            ReadWholeAsRgba();
        } else {
            scanlineBytes_ = static_cast<std::size_t>(TIFFScanlineSize(t));
            std::uint32_t rowsPerStrip = 0;
            TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
            rowsPerStrip_ = static_cast<int>(std::clamp<std::uint32_t>(rowsPerStrip, 1, height));
            const tmsize_t stripBytes = TIFFStripSize(t);
            if (stripBytes > 0 && stripBytes <= kMaxStripBuffer &&
                static_cast<std::size_t>(stripBytes) >=
                    scanlineBytes_ * static_cast<std::size_t>(rowsPerStrip_)) {
                strip_.resize(static_cast<std::size_t>(stripBytes));
            } else {
                rowsPerStrip_ = 0;
                strip_.resize(scanlineBytes_ + 1);
            }
        }
    }

    Size StoredSize() const override { return size_; }
    int Orientation() const override { return orientation_; }

    bool ReadRow(std::uint8_t* bgr) override {
        if (!rgba_.empty()) {
            // Premultiplied red, green, blue, alpha in each word (red in the low byte).
            const std::uint32_t* from = rgba_.data() + static_cast<std::size_t>(next_) * size_.width;
            for (int x = 0; x < size_.width; ++x, bgr += 3) {
                const std::uint32_t pixel = from[x];
                const std::uint32_t clear = 255 - TIFFGetA(pixel);
                bgr[0] = static_cast<std::uint8_t>(std::min<std::uint32_t>(TIFFGetB(pixel) + clear, 255));
                bgr[1] = static_cast<std::uint8_t>(std::min<std::uint32_t>(TIFFGetG(pixel) + clear, 255));
                bgr[2] = static_cast<std::uint8_t>(std::min<std::uint32_t>(TIFFGetR(pixel) + clear, 255));
            }
        } else {
            const std::uint8_t* stored = StoredRow();
            if (stored == nullptr) {
                return false;
            }
            if (bits_ == 8 && colour_ && samples_ == 3) {
                RgbToBgr(stored, size_.width, bgr);
            } else if (bits_ == 8 && colour_ && samples_ == 4 && alpha_ == 3) {
                RgbaToBgr(stored, size_.width, bgr);
            } else if (bits_ == 8) {
                SamplesToBgr(stored, size_.width, samples_, colour_, alpha_, bgr);
            } else {
                words_.resize(static_cast<std::size_t>(size_.width) * samples_);
                std::memcpy(words_.data(), stored, words_.size() * 2);
                SamplesToBgr(words_.data(), size_.width, samples_, colour_, alpha_, bgr);
            }
        }
        ++next_;
        return true;
    }

    ImagingError Error() const override {
        return ReadFailure(PictureFormat::Tiff, name_,
                           LibraryReason("libtiff", message_, name_, messages::kDamaged));
    }

private:
    [[noreturn]] void Fail() const { throw Error(); }

    // Strips of 8- or 16-bit unsigned grey or RGB samples, side by side, with at most an
    // unassociated alpha besides: read row by row here.
    bool ReadsRowByRow() {
        TIFF* t = tiff_.get();
        std::uint16_t bits = 1, samples = 1, planar = PLANARCONFIG_CONTIG, photometric = 0, format = 1;
        TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
        TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &format);
        if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric) || TIFFIsTiled(t) ||
            planar != PLANARCONFIG_CONTIG || format != SAMPLEFORMAT_UINT || (bits != 8 && bits != 16)) {
            return false;
        }
        std::uint16_t extraCount = 0;
        std::uint16_t* extra = nullptr;
        TIFFGetFieldDefaulted(t, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
        const int colours = photometric == PHOTOMETRIC_RGB          ? 3
                            : photometric == PHOTOMETRIC_MINISBLACK ? 1
                                                                    : 0;
        if (colours == 0 || samples < colours || samples - colours != extraCount || extraCount > 1) {
            return false;
        }
        if (extraCount == 1 && extra[0] == EXTRASAMPLE_ASSOCALPHA) {
            return false;  // premultiplied: libtiff's conversion handles it
        }
        bits_ = bits;
        samples_ = samples;
        colour_ = colours == 3;
        alpha_ = extraCount == 1 && extra[0] == EXTRASAMPLE_UNASSALPHA ? colours : -1;
        return true;
    }

    // The next row as stored. Whole strips are read where one fits the buffer: libtiff decodes a
    // whole deflate strip with its fastest inflater, a row at a time with the slower stream one.
    const std::uint8_t* StoredRow() {
        TIFF* t = tiff_.get();
        if (rowsPerStrip_ == 0) {
            return TIFFReadScanline(t, strip_.data(), static_cast<std::uint32_t>(next_), 0) == 1
                       ? strip_.data()
                       : nullptr;
        }
        const int strip = next_ / rowsPerStrip_;
        if (strip != bufferedStrip_) {
            const int rows = std::min(rowsPerStrip_, size_.height - strip * rowsPerStrip_);
            const tmsize_t wanted = static_cast<tmsize_t>(scanlineBytes_) * rows;
            if (TIFFReadEncodedStrip(t, static_cast<tstrip_t>(strip), strip_.data(), wanted) != wanted) {
                return nullptr;
            }
            bufferedStrip_ = strip;
        }
        return strip_.data() + scanlineBytes_ * static_cast<std::size_t>(next_ - strip * rowsPerStrip_);
    }

    void ReadWholeAsRgba() {
        rgba_.resize(static_cast<std::size_t>(size_.width) * static_cast<std::size_t>(size_.height));
        // Asked for in the file's own orientation, libtiff leaves the rows as stored; the
        // orientation is applied afterwards, like every other format's.
        if (!TIFFReadRGBAImageOriented(tiff_.get(), static_cast<std::uint32_t>(size_.width),
                                       static_cast<std::uint32_t>(size_.height), rgba_.data(), orientation_,
                                       0)) {
            Fail();
        }
    }

    MemoryFile file_;
    std::string name_;
    std::string message_;
    std::unique_ptr<TIFF, fileio::CDeleter<TIFFClose>> tiff_;
    Size size_;
    int orientation_ = 1;
    int bits_ = 8;
    int samples_ = 3;
    bool colour_ = true;
    int alpha_ = -1;
    std::size_t scanlineBytes_ = 0;
    int rowsPerStrip_ = 0;  // 0: a strip too large for the buffer, read a row at a time
    int bufferedStrip_ = -1;
    std::vector<std::uint8_t> strip_;
    std::vector<std::uint16_t> words_;
    std::vector<std::uint32_t> rgba_;
    int next_ = 0;
};

}  // namespace

std::unique_ptr<RowDecoder> OpenTiff(std::span<const std::uint8_t> file, const std::string& name,
                                     std::int64_t maxPixels) {
    return std::make_unique<TiffRows>(file, name, maxPixels);
}

}  // namespace imaging
