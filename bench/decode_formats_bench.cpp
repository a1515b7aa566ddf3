// Decoding a 24-megapixel picture of each format: our decoder (into a new 24-bit bitmap, as the
// program does) against its library's own fastest decode into a buffer that is reused. Each
// pair runs in turn, several rounds, in one process; the table gives the best time of each and
// the ratio ours / library. AVIF is timed through libheif too, the library it was read with before
// libavif (dav1d, colour conversion by libyuv) proved several times quicker.
//
//   decode_formats_bench [ROUNDS]

#include <avif/avif.h>
#include <gif_lib.h>
#include <jxl/decode.h>
#include <jxl/resizable_parallel_runner.h>
#include <libheif/heif.h>
#include <spng.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "imaging/codecs/avif_decoder.h"
#include "imaging/codecs/gif_decoder.h"
#include "imaging/codecs/heif_decoder.h"
#include "imaging/codecs/jxl_decoder.h"
#include "imaging/codecs/png_decoder.h"
#include "imaging/codecs/tiff_decoder.h"
#include "imaging/codecs/webp_decoder.h"
#include "imaging/resample/cpu_dispatch.h"
#include "samples/patterns.h"
#include "samples/picture_encoders.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// The picture size is fixed at 6000 x 4000, 24,000,000 pixels. The reference decodes take strides
// and buffer sizes from these constants and not from the file, so the pictures made in main must
// have this size.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Shared destination of the reference decodes, at 4 bytes a pixel: 96,000,000 bytes. Three-channel
// output needs 72,000,000 and GIF indexes 24,000,000. The vector writes zeros to all of it before
// main starts, so no timed run pays for the first touch of its pages.
std::vector<std::uint8_t> reused(static_cast<std::size_t>(kWidth) * kHeight * 4);

// Elapsed time, not CPU time, so work that a decoder spreads over several threads counts only for
// as long as the caller waits.
double Seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Ends the whole program with status 1, so a reference that failed halfway cannot enter the table
// as a fast time.
void Require(bool ok, const char* what) {
    if (!ok) {
        std::cerr << "reference decode failed: " << what << '\n';
        std::exit(1);
    }
}

void SpngRgb(const Bytes& file) {
    spng_ctx* context = spng_ctx_new(0);
    spng_set_png_buffer(context, file.data(), file.size());
    std::size_t size = 0;
    // The decoded size comes from the picture's header: 6000 x 4000 x 3 = 72,000,000 bytes here.
    // It is passed on as the length of the output, so it must not exceed the size of the buffer.
    spng_decoded_image_size(context, SPNG_FMT_RGB8, &size);
    Require(spng_decode_image(context, reused.data(), size, SPNG_FMT_RGB8, 0) == 0, "png");
    spng_ctx_free(context);
}

void WebpBgr(const Bytes& file) {
    // Rows are packed at 18,000 bytes each. The call gets the full buffer size and returns null
    // when decoding fails or the rows would not fit.
    Require(WebPDecodeBGRInto(file.data(), file.size(), reused.data(), reused.size(), kWidth * 3) != nullptr,
            "webp");
}

// Read position for giflib, reached through UserData. It only points at the bytes, which must
// outlive the GifFileType.
struct Reader {
    const Bytes* file;
    std::size_t at = 0;
};
extern "C" int BenchReadGif(GifFileType* gif, GifByteType* out, int size) {
    auto* reader = static_cast<Reader*>(gif->UserData);
    // The position never passes the end, so the subtraction cannot wrap. With 10 bytes left and
    // 256 asked for, 10 are copied; at the end the count is 0, which giflib sees as a short read.
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(size), reader->file->size() - reader->at);
    std::memcpy(out, reader->file->data() + reader->at, count);
    reader->at += count;
    return static_cast<int>(count);
}

// Decodes the first image to palette indexes, one byte a pixel, without looking up any colours.
void GiflibIndexes(const Bytes& file) {
    Reader reader{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, BenchReadGif, &error);
    GifRecordType type;
    // Extension blocks may stand before the first image. Each one has to be read through to its
    // null block before the next record type can be read.
    do {
        Require(DGifGetRecordType(gif, &type) == GIF_OK, "gif");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            DGifGetExtension(gif, &code, &block);
            while (block != nullptr) DGifGetExtensionNext(gif, &block);
        }
    } while (type != IMAGE_DESC_RECORD_TYPE);
    DGifGetImageDesc(gif);
    for (int y = 0; y < gif->Image.Height; ++y) {
        Require(DGifGetLine(gif, reused.data() + static_cast<std::size_t>(y) * kWidth, gif->Image.Width) ==
                    GIF_OK,
                "gif line");
    }
    DGifCloseFile(gif, nullptr);
}

// The file and position behind libtiff's client callbacks, which get it back as the opaque handle.
// LibtiffStrips keeps it on its stack, so it must stay there until TIFFClose.
struct TiffMemory {
    const Bytes* file;
    toff_t at = 0;
};
extern "C" tmsize_t BenchTiffRead(thandle_t h, void* out, tmsize_t size) {
    auto* m = static_cast<TiffMemory*>(h);
    const tmsize_t count = std::min<tmsize_t>(size, static_cast<tmsize_t>(m->file->size() - m->at));
    std::memcpy(out, m->file->data() + m->at, static_cast<std::size_t>(count));
    m->at += static_cast<toff_t>(count);
    return count;
}
// The file is opened for reading only, so a write reports failure.
extern "C" tmsize_t BenchTiffWrite(thandle_t, void*, tmsize_t) { return -1; }
extern "C" toff_t BenchTiffSeek(thandle_t h, toff_t offset, int whence) {
    auto* m = static_cast<TiffMemory*>(h);
    // A negative offset arrives as a large unsigned value, and the sum wraps back to the right
    // place: from the end of a 1000-byte file, -8 gives 992.
    m->at = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : m->file->size()) + offset;
    return m->at;
}
// There is nothing to close, as the bytes belong to the caller.
extern "C" int BenchTiffClose(thandle_t) { return 0; }
extern "C" toff_t BenchTiffSize(thandle_t h) { return static_cast<TiffMemory*>(h)->file->size(); }
// Returning 0 says that no mapping is available, so libtiff goes through the read callback.
extern "C" int BenchTiffMap(thandle_t, void**, toff_t*) { return 0; }
extern "C" void BenchTiffUnmap(thandle_t, void*, toff_t) {}

void LibtiffStrips(const Bytes& file) {
    TiffMemory memory{&file};
    // In the mode, "m" turns memory mapping off.
    TIFF* tiff = TIFFClientOpen("bench", "rm", &memory, BenchTiffRead, BenchTiffWrite, BenchTiffSeek,
                                BenchTiffClose, BenchTiffSize, BenchTiffMap, BenchTiffUnmap);
    std::uint8_t* out = reused.data();
    for (tstrip_t strip = 0; strip < TIFFNumberOfStrips(tiff); ++strip) {
        // A size of -1 asks for the whole strip, however long. Each strip is put right after the
        // last by the count returned, so together they must fit the buffer.
        const tmsize_t got = TIFFReadEncodedStrip(tiff, strip, out, -1);
        Require(got > 0, "tiff strip");
        out += got;
    }
    TIFFClose(tiff);
}

void LibheifRgb(const Bytes& file) {
    heif_context* context = heif_context_alloc();
    // The context reads straight from the caller's bytes, so they must stay alive until it is
    // freed.
    heif_context_read_from_memory_without_copy(context, file.data(), file.size(), nullptr);
    heif_image_handle* handle = nullptr;
    heif_context_get_primary_image_handle(context, &handle);
    heif_image* image = nullptr;
    // libheif allocates the output image itself, so this reference does not write to the reused
    // buffer and its time includes that allocation.
    Require(
        heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code ==
            heif_error_Ok,
        "heif");
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(context);
}

void LibavifBgr(const Bytes& file) {
    avifDecoder* decoder = avifDecoderCreate();
    // The same thread limit as the imaging code reports, so that the comparison is not decided by
    // the number of threads.
    decoder->maxThreads = imaging::ImagingThreads();
    avifImage* image = avifImageCreateEmpty();
    Require(avifDecoderReadMemory(decoder, image, file.data(), file.size()) == AVIF_RESULT_OK, "avif");
    avifRGBImage rgb;
    // The defaults take size and depth from the image, so this has to follow the read; format,
    // depth and destination are then replaced.
    avifRGBImageSetDefaults(&rgb, image);
    rgb.format = AVIF_RGB_FORMAT_BGR;
    rgb.depth = 8;
    rgb.pixels = reused.data();
    rgb.rowBytes = static_cast<std::uint32_t>(image->width * 3);
    // Reading leaves YUV planes; this second step makes the BGR pixels, and both are part of the
    // time.
    Require(avifImageYUVToRGB(image, &rgb) == AVIF_RESULT_OK, "avif rgb");
    avifImageDestroy(image);
    avifDecoderDestroy(decoder);
}

// Drives the decoder by its events: the basic info sets the thread count, the request for a buffer
// is answered with the reused one, and the full image ends the loop.
void LibjxlRgb(const Bytes& file) {
    JxlDecoder* decoder = JxlDecoderCreate(nullptr);
    void* runner = JxlResizableParallelRunnerCreate(nullptr);
    JxlDecoderSubscribeEvents(decoder, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE);
    JxlDecoderSetParallelRunner(decoder, JxlResizableParallelRunner, runner);
    JxlDecoderSetInput(decoder, file.data(), file.size());
    // Says that no more bytes will come, so a file cut short cannot leave the decoder waiting for
    // more.
    JxlDecoderCloseInput(decoder);
    const JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder);
        if (status == JXL_DEC_BASIC_INFO) {
            JxlBasicInfo info;
            JxlDecoderGetBasicInfo(decoder, &info);
            // The suggestion depends on the picture's size, so it can only be made once the basic
            // info is in. ImagingThreads caps it.
            JxlResizableParallelRunnerSetThreads(
                runner,
                std::min<std::size_t>(static_cast<std::size_t>(imaging::ImagingThreads()),
                                      JxlResizableParallelRunnerSuggestThreads(info.xsize, info.ysize)));
        } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            JxlDecoderSetImageOutBuffer(decoder, &format, reused.data(),
                                        static_cast<std::size_t>(kWidth) * kHeight * 3);
        } else {
            // Errors and requests for more input end up here too, and stop the program.
            Require(status == JXL_DEC_FULL_IMAGE, "jxl");
            break;
        }
    }
    JxlResizableParallelRunnerDestroy(runner);
    JxlDecoderDestroy(decoder);
}

// One line of the table: both decoders get the same encoded bytes, held here so that encoding
// stays outside the timing.
struct Row {
    std::string name;
    Bytes file;
    std::function<void(const Bytes&)> ours;
    std::string libraryName;
    std::function<void(const Bytes&)> library;
};

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and becomes 1, so at least one round replaces the
    // starting times below.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // Progress goes to the error stream, leaving only the table on standard output.
    std::cerr << "making the pictures...\n";
    const imaging::Bitmap photo = samples::PhotoPattern(kWidth, kHeight);
    const samples::Raster raster = samples::RasterOf(photo);
    // A GIF palette holds at most 256 colours, so GIF gets a picture of its own.
    const imaging::Bitmap few = samples::FewColoursPattern(kWidth, kHeight, 200);
    using imaging::PictureFormat;
    std::vector<Row> rows;
    rows.push_back({"PNG", samples::EncodePng(raster),
                    [](const Bytes& f) { imaging::DecodeAllRows(*imaging::OpenPng(f, "b")); }, "spng RGB8",
                    SpngRgb});
    rows.push_back({"WebP (lossy)", samples::EncodeWebp(raster, {.lossless = false}),
                    [](const Bytes& f) { imaging::DecodeWebp(f, "b"); }, "WebPDecodeBGRInto", WebpBgr});
    rows.push_back({"WebP (lossless)", samples::EncodeWebp(raster),
                    [](const Bytes& f) { imaging::DecodeWebp(f, "b"); }, "WebPDecodeBGRInto", WebpBgr});
    rows.push_back({"GIF", samples::EncodeGif(few), [](const Bytes& f) { imaging::DecodeGif(f, "b"); },
                    "DGifGetLine indexes", GiflibIndexes});
    rows.push_back({"TIFF (none)", samples::EncodeTiff(raster),
                    [](const Bytes& f) { imaging::DecodeAllRows(*imaging::OpenTiff(f, "b")); },
                    "TIFFReadEncodedStrip", LibtiffStrips});
    rows.push_back({"TIFF (deflate)", samples::EncodeTiff(raster, {.deflate = true}),
                    [](const Bytes& f) { imaging::DecodeAllRows(*imaging::OpenTiff(f, "b")); },
                    "TIFFReadEncodedStrip", LibtiffStrips});
    rows.push_back({"HEIC", samples::EncodeHeif(raster, false),
                    [](const Bytes& f) { imaging::DecodeHeif(f, "b", PictureFormat::Heif); },
                    "heif_decode_image RGB", LibheifRgb});
    // Encoded once for both AVIF rows, so libheif and libavif are compared on identical bytes.
    const Bytes avif = samples::EncodeHeif(raster, true, false);
    // AVIF both ways: the program reads it with libavif; through libheif for the comparison.
    rows.push_back({"AVIF through libheif", avif,
                    [](const Bytes& f) { imaging::DecodeHeif(f, "b", PictureFormat::Avif); },
                    "heif_decode_image RGB", LibheifRgb});
    rows.push_back(
        {"AVIF", avif, [](const Bytes& f) { imaging::DecodeAvif(f, "b"); }, "libavif BGR", LibavifBgr});
    rows.push_back({"JPEG XL", samples::EncodeJxl(raster, false),
                    [](const Bytes& f) { imaging::DecodeJxl(f, "b"); }, "libjxl RGB8", LibjxlRgb});

    std::printf("| format | file MB | ours ms | library decode | library ms | ours / library |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Row& row : rows) {
        double ours = 1e9;
        double library = 1e9;
        for (int round = 0; round < rounds; ++round) {
            // There is no separate warm-up run; taking the minimum drops a slow first round when
            // there are several.
            library = std::min(library, Seconds([&] { row.library(row.file); }));
            ours = std::min(ours, Seconds([&] { row.ours(row.file); }));
        }
        // Sizes are in millions of bytes and seconds become milliseconds. A ratio under 1 means
        // ours was faster: 0.050 s against 0.040 s prints 1.250.
        std::printf("| %s | %.1f | %.0f | %s | %.0f | %.3f |\n", row.name.c_str(), row.file.size() / 1e6,
                    ours * 1e3, row.libraryName.c_str(), library * 1e3, ours / library);
        // Shows each finished row at once, even when the output goes to a file or pipe.
        std::fflush(stdout);
    }
    return 0;
}
