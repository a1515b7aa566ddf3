// The header of each format, read only as far as its size (and its orientation) with the format's
// own library where it has a call for that, from the file's first bytes or by seeking in the file.

#include "imaging/codecs/picture_size.h"

#include <avif/avif.h>
#include <gif_lib.h>
#include <jxl/decode.h>
#include <libheif/heif.h>
#include <spng.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/codecs/exif_orientation.h"
#include "imaging/codecs/jpeg_decoder.h"
#include "imaging/codecs/jpeg_reader.h"
#include "imaging/file_bytes.h"
#include "imaging/imaging_error.h"
#include "imaging/imaging_messages.h"

namespace imaging {

namespace {

// A size of a picture as stored, as shown after the EXIF orientation: 5 to 8 turn it a quarter.
Size Oriented(Size stored, int orientation) {
    return orientation >= 5 ? Size{stored.height, stored.width} : stored;
}

// The size, checked as the decoders check it before they allocate.
Size Checked(PictureFormat format, const std::string& path, std::int64_t width, std::int64_t height) {
    CheckPixelCount(format, path, width, height, Bitmap::kMaxPixels);
    return Size{static_cast<int>(width), static_cast<int>(height)};
}

[[noreturn]] void Fail(PictureFormat format, const std::string& path, const char* phrase) {
    throw ReadFailure(format, path, Phrase{phrase, {}});
}

std::uint32_t Little16(const std::uint8_t* at) { return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8; }
std::uint32_t Little32(const std::uint8_t* at) { return Little16(at) | Little16(at + 2) << 16; }

Size BmpSize(std::span<const std::uint8_t> head, const std::string& path) {
    // The file header (14 bytes), then the info header's size and the picture's width and height:
    // 16-bit in the OS/2 core header of 12 bytes, 32-bit (the height negative for rows top down)
    // in the others.
    if (head.size() < 26) Fail(PictureFormat::Bmp, path, messages::kHeaderCut);
    const std::uint32_t headerBytes = Little32(&head[14]);
    constexpr std::uint32_t kKnownHeaders[] = {12, 40, 52, 56, 108, 124};
    if (std::find(std::begin(kKnownHeaders), std::end(kKnownHeaders), headerBytes) ==
        std::end(kKnownHeaders)) {
        throw ReadFailure(PictureFormat::Bmp, path,
                          Phrase{messages::kUnsupportedHeaderSize, {std::to_string(headerBytes)}});
    }
    if (headerBytes == 12) return Checked(PictureFormat::Bmp, path, Little16(&head[18]), Little16(&head[20]));
    const auto height = static_cast<std::int32_t>(Little32(&head[22]));
    return Checked(PictureFormat::Bmp, path, static_cast<std::int32_t>(Little32(&head[18])),
                   height < 0 ? -std::int64_t{height} : height);
}

Size JpegSize(std::span<const std::uint8_t> head, const std::string& path) {
    const FileHandle file = OpenFileForReading(path);
    JpegReader reader(file.get());
    ReadJpegHeader(reader, path, Bitmap::kMaxPixels);
    return Oriented(Size{reader.Width(), reader.Height()}, JpegOrientation(head));
}

struct SpngFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

Size PngSize(const std::string& path) {
    const FileHandle file = OpenFileForReading(path);
    const std::unique_ptr<spng_ctx, SpngFree> context(spng_ctx_new(0));
    if (!context) Fail(PictureFormat::Png, path, messages::kOutOfMemory);
    spng_ctx* c = context.get();
    // The chunks before the picture data are read (the eXIf chunk the decoder takes is among
    // them), each at most as large as the decoder allows.
    constexpr std::size_t kChunkLimit = std::size_t{64} << 20;
    spng_set_chunk_limits(c, kChunkLimit, kChunkLimit);
    spng_set_image_limits(c, 0x7FFFFFFF, 0x7FFFFFFF);
    spng_set_crc_action(c, SPNG_CRC_ERROR, SPNG_CRC_ERROR);
    spng_ihdr header{};
    if (spng_set_png_file(c, file.get()) != 0 || spng_get_ihdr(c, &header) != 0) {
        Fail(PictureFormat::Png, path, messages::kDamaged);
    }
    const Size stored = Checked(PictureFormat::Png, path, header.width, header.height);
    spng_exif exif{};
    const int found = spng_get_exif(c, &exif);
    if (found != 0 && found != SPNG_ECHUNKAVAIL) Fail(PictureFormat::Png, path, messages::kDamaged);
    return Oriented(
        stored,
        found == 0 ? ExifOrientation({reinterpret_cast<const std::uint8_t*>(exif.data), exif.length}) : 1);
}

extern "C" int GifReadFromFile(GifFileType* gif, GifByteType* bytes, int count) {
    return static_cast<int>(
        std::fread(bytes, 1, static_cast<std::size_t>(count), static_cast<std::FILE*>(gif->UserData)));
}

struct GifClose {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};

// The logical screen widened to hold the first image block, as the decoder's canvas is.
Size GifSize(const std::string& path) {
    const FileHandle file = OpenFileForReading(path);
    int error = 0;
    const std::unique_ptr<GifFileType, GifClose> gif(DGifOpen(file.get(), GifReadFromFile, &error));
    if (!gif) Fail(PictureFormat::Gif, path, messages::kDamaged);
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) != GIF_OK) Fail(PictureFormat::Gif, path, messages::kDamaged);
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif.get()) != GIF_OK) Fail(PictureFormat::Gif, path, messages::kDamaged);
            const GifImageDesc& block = gif->Image;
            return Checked(PictureFormat::Gif, path,
                           std::max<std::int64_t>(gif->SWidth, std::int64_t{block.Left} + block.Width),
                           std::max<std::int64_t>(gif->SHeight, std::int64_t{block.Top} + block.Height));
        }
        if (type == TERMINATE_RECORD_TYPE) Fail(PictureFormat::Gif, path, messages::kNoPictureData);
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK)
            Fail(PictureFormat::Gif, path, messages::kDamaged);
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK)
                Fail(PictureFormat::Gif, path, messages::kDamaged);
        }
    }
}

// The EXIF orientation of a WebP file: the first EXIF chunk, found by walking the chunks' headers
// through the file (it usually follows the picture data); 1 when there is none.
int WebpOrientation(const std::string& path) {
    const FileHandle file = OpenFileForReading(path);
    std::uint8_t header[8];
    if (std::fseek(file.get(), 12, SEEK_SET) != 0) return 1;
    while (std::fread(header, 1, sizeof header, file.get()) == sizeof header) {
        const std::uint32_t size = Little32(header + 4);
        if (std::memcmp(header, "EXIF", 4) == 0) {
            std::vector<std::uint8_t> exif(std::min<std::uint32_t>(size, std::uint32_t{1} << 20));
            exif.resize(std::fread(exif.data(), 1, exif.size(), file.get()));
            return ExifOrientation(exif);
        }
        // Chunks are padded to an even size.
        if (std::fseek(file.get(), static_cast<long>(size + (size & 1)), SEEK_CUR) != 0) return 1;
    }
    return 1;
}

Size WebpSize(std::span<const std::uint8_t> head, const std::string& path) {
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(head.data(), head.size(), &features) != VP8_STATUS_OK) {
        Fail(PictureFormat::Webp, path, messages::kDamaged);
    }
    const Size stored = Checked(PictureFormat::Webp, path, features.width, features.height);
    // Only the extended format (VP8X) carries EXIF data; its flags say whether it does.
    constexpr std::uint8_t kExifFlag = 0x08;
    const bool tagged =
        head.size() >= 21 && std::memcmp(&head[12], "VP8X", 4) == 0 && (head[20] & kExifFlag) != 0;
    return Oriented(stored, tagged ? WebpOrientation(path) : 1);
}

extern "C" tmsize_t TiffReadFromFile(thandle_t handle, void* buffer, tmsize_t size) {
    return size < 0 ? 0
                    : static_cast<tmsize_t>(std::fread(buffer, 1, static_cast<std::size_t>(size),
                                                       static_cast<std::FILE*>(handle)));
}
extern "C" tmsize_t TiffRefuseWriting(thandle_t, void*, tmsize_t) { return -1; }
extern "C" toff_t TiffSeekInFile(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<std::FILE*>(handle);
    if (offset > 0x7FFFFFFFFFFFFFFF || std::fseek(file, static_cast<long>(offset), whence) != 0) {
        return static_cast<toff_t>(-1);
    }
    return static_cast<toff_t>(std::ftell(file));
}
extern "C" int TiffLeaveOpen(thandle_t) { return 0; }
extern "C" toff_t TiffFileSize(thandle_t handle) {
    auto* file = static_cast<std::FILE*>(handle);
    const long at = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, at, SEEK_SET);
    return size < 0 ? 0 : static_cast<toff_t>(size);
}
extern "C" int TiffNoMapping(thandle_t, void**, toff_t*) { return 0; }
extern "C" void TiffNoUnmapping(thandle_t, void*, toff_t) {}
extern "C" int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct TiffOptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// The first directory's size and orientation; libtiff reads the header and that directory only.
Size TiffSize(const std::string& path) {
    const FileHandle file = OpenFileForReading(path);
    const std::unique_ptr<TIFFOpenOptions, TiffOptionsFree> options(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t{1} << 30);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), TiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), TiffQuiet, nullptr);
    const std::unique_ptr<TIFF, TiffClose> tiff(
        TIFFClientOpenExt(path.c_str(), "rm", file.get(), TiffReadFromFile, TiffRefuseWriting, TiffSeekInFile,
                          TiffLeaveOpen, TiffFileSize, TiffNoMapping, TiffNoUnmapping, options.get()));
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!tiff || !TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height)) {
        Fail(PictureFormat::Tiff, path, messages::kDamaged);
    }
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    return Oriented(Checked(PictureFormat::Tiff, path, width, height),
                    orientation >= 1 && orientation <= 8 ? orientation : 1);
}

struct HeifContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HeifHandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};

// libheif gives the primary picture's size after its own turns.
Size HeifSize(const std::string& path) {
    const std::unique_ptr<heif_context, HeifContextFree> context(heif_context_alloc());
    heif_image_handle* handle = nullptr;
    if (!context || heif_context_read_from_file(context.get(), path.c_str(), nullptr).code != heif_error_Ok ||
        heif_context_get_primary_image_handle(context.get(), &handle).code != heif_error_Ok) {
        Fail(PictureFormat::Heif, path, messages::kDamaged);
    }
    const std::unique_ptr<heif_image_handle, HeifHandleRelease> primary(handle);
    return Checked(PictureFormat::Heif, path, heif_image_handle_get_width(handle),
                   heif_image_handle_get_height(handle));
}

struct AvifDecoderDestroy {
    void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};

// The clean aperture where the file has a valid one (as the decoder shows it), turned by an odd
// number of quarter turns.
Size AvifSize(const std::string& path) {
    const std::unique_ptr<avifDecoder, AvifDecoderDestroy> decoder(avifDecoderCreate());
    if (!decoder) Fail(PictureFormat::Avif, path, messages::kOutOfMemory);
    decoder->ignoreExif = AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;
    if (avifDecoderSetIOFile(decoder.get(), path.c_str()) != AVIF_RESULT_OK ||
        avifDecoderParse(decoder.get()) != AVIF_RESULT_OK) {
        Fail(PictureFormat::Avif, path, messages::kDamaged);
    }
    const avifImage& image = *decoder->image;
    avifCropRect crop{0, 0, image.width, image.height};
    if ((image.transformFlags & AVIF_TRANSFORM_CLAP) != 0) {
        avifDiagnostics ignored{};
        avifCropRect aperture{};
        if (avifCropRectConvertCleanApertureBox(&aperture, &image.clap, image.width, image.height,
                                                image.yuvFormat, &ignored)) {
            crop = aperture;
        }
    }
    const bool turned = (image.transformFlags & AVIF_TRANSFORM_IROT) != 0 && (image.irot.angle & 1) != 0;
    const Size stored = Checked(PictureFormat::Avif, path, crop.width, crop.height);
    return turned ? Size{stored.height, stored.width} : stored;
}

struct JxlDecoderFree {
    void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};

// The basic information at the start of the codestream, fed from the file as the decoder asks.
Size JxlSize(const std::string& path) {
    const std::unique_ptr<JxlDecoder, JxlDecoderFree> decoder(JxlDecoderCreate(nullptr));
    JxlDecoder* d = decoder.get();
    if (!decoder || JxlDecoderSubscribeEvents(d, JXL_DEC_BASIC_INFO) != JXL_DEC_SUCCESS) {
        Fail(PictureFormat::JpegXl, path, messages::kOutOfMemory);
    }
    const FileHandle file = OpenFileForReading(path);
    std::vector<std::uint8_t> input;
    constexpr std::size_t kPiece = 16 << 10;
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(d);
        if (status == JXL_DEC_BASIC_INFO) {
            JxlBasicInfo info{};
            if (JxlDecoderGetBasicInfo(d, &info) != JXL_DEC_SUCCESS) break;
            // The size before the orientation is applied; a quarter turn swaps the sides.
            const bool swaps = info.orientation >= JXL_ORIENT_TRANSPOSE;
            return Checked(PictureFormat::JpegXl, path, swaps ? info.ysize : info.xsize,
                           swaps ? info.xsize : info.ysize);
        }
        if (status != JXL_DEC_NEED_MORE_INPUT) break;
        // What the decoder has not used yet stays at the front; the next piece of the file follows.
        const std::size_t unused = input.empty() ? 0 : JxlDecoderReleaseInput(d);
        input.erase(input.begin(), input.end() - static_cast<std::ptrdiff_t>(unused));
        const std::size_t kept = input.size();
        input.resize(kept + kPiece);
        input.resize(kept + std::fread(input.data() + kept, 1, kPiece, file.get()));
        if (input.size() == kept) break;  // the file ended first
        if (JxlDecoderSetInput(d, input.data(), input.size()) != JXL_DEC_SUCCESS) break;
    }
    Fail(PictureFormat::JpegXl, path, messages::kDamaged);
}

}  // namespace

Size ShownSizeFromHeader(PictureFormat format, std::span<const std::uint8_t> head, const std::string& path) {
    switch (format) {
        case PictureFormat::Bmp:
            return BmpSize(head, path);
        case PictureFormat::Jpeg:
            return JpegSize(head, path);
        case PictureFormat::Png:
            return PngSize(path);
        case PictureFormat::Webp:
            return WebpSize(head, path);
        case PictureFormat::Gif:
            return GifSize(path);
        case PictureFormat::Tiff:
            return TiffSize(path);
        case PictureFormat::Heif:
            return HeifSize(path);
        case PictureFormat::Avif:
            return AvifSize(path);
        case PictureFormat::JpegXl:
            return JxlSize(path);
        case PictureFormat::Unknown:
            break;
    }
    throw UnknownFormatError(path);
}

}  // namespace imaging
