/*
 * Decodes a JPEG XL file held in memory by answering the events libjxl reports one after another.
 * The basic information fixes the size, the channel count and the number of threads; the request
 * for an output buffer then allocates the memory, and the finished first frame ends the loop. A
 * last pass over the rows turns libjxl's red-green-blue order into the bitmap's blue-green-red,
 * flattening transparency on the way.
 */
#include "imaging/codecs/jxl_decoder.h"

#include <jxl/decode.h>
#include <jxl/resizable_parallel_runner.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "fileio/c_deleter.h"
#include "imaging/codecs/picture_format.h"
#include "imaging/codecs/pixel_conversion.h"
#include "imaging/imaging_error.h"
#include "imaging/imaging_messages.h"
#include "imaging/resample/cpu_dispatch.h"

namespace imaging {

DecodedPicture DecodeJxl(std::span<const std::uint8_t> file, const std::string& name,
                         std::int64_t maxPixels) {
    auto fail = [&] { throw ReadFailure(PictureFormat::JpegXl, name, Phrase{messages::kDamaged, {}}); };
    const std::unique_ptr<JxlDecoder, fileio::CDeleter<JxlDecoderDestroy>> decoder(JxlDecoderCreate(nullptr));
    const std::unique_ptr<void, fileio::CDeleter<JxlResizableParallelRunnerDestroy>> runner(
        JxlResizableParallelRunnerCreate(nullptr));
    if (!decoder || !runner) {
        throw ReadFailure(PictureFormat::JpegXl, name, Phrase{messages::kOutOfMemory, {}});
    }
    JxlDecoder* d = decoder.get();
    // Only these two events are subscribed to, so the loop below has to know just them and the
    // request for a buffer. Alpha is asked for unpremultiplied, so RgbaToBgr gets plain colours
    // whichever way the file stores them.
    if (JxlDecoderSubscribeEvents(d, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetParallelRunner(d, JxlResizableParallelRunner, runner.get()) != JXL_DEC_SUCCESS ||
        JxlDecoderSetUnpremultiplyAlpha(d, JXL_TRUE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(d, file.data(), file.size()) != JXL_DEC_SUCCESS) {
        fail();
    }
    // The whole file has been handed over, so the decoder is told that no more input will follow.
    JxlDecoderCloseInput(d);

    JxlBasicInfo info{};
    // The final 0 asks for no row alignment: rows follow each other without padding, which the
    // stride after the loop relies on.
    JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    int width = 0;
    int height = 0;
    DecodedPicture decoded;
    std::vector<std::uint8_t> pixels;  // red, green, blue, alpha rows of a transparent picture
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(d);
        if (status == JXL_DEC_BASIC_INFO) {
            if (JxlDecoderGetBasicInfo(d, &info) != JXL_DEC_SUCCESS) {
                fail();
            }
            // The size before the orientation is applied; a quarter turn swaps the sides.
            const bool swaps = info.orientation >= JXL_ORIENT_TRANSPOSE;
            // The sides are unsigned 32-bit values; capping them keeps the cast to int from
            // turning negative. A side of 3,000,000,000 becomes 2,147,483,647.
            width = static_cast<int>(std::min<std::uint32_t>(swaps ? info.ysize : info.xsize, 0x7FFFFFFF));
            height = static_cast<int>(std::min<std::uint32_t>(swaps ? info.xsize : info.ysize, 0x7FFFFFFF));
            // This event comes before the request for the output buffer, so an oversized picture
            // is refused before its pixels are allocated.
            CheckPixelCount(PictureFormat::JpegXl, name, width, height, maxPixels);
            format.num_channels = info.alpha_bits > 0 ? 4 : 3;
            JxlResizableParallelRunnerSetThreads(
                runner.get(),
                std::min<std::size_t>(static_cast<std::size_t>(ImagingThreads()),
                                      JxlResizableParallelRunnerSuggestThreads(info.xsize, info.ysize)));
        } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            std::size_t bytes = 0;
            // The size libjxl wants must be exactly that of unpadded rows: a 10 x 4 picture with
            // alpha needs 10 * 4 * 4 = 160 bytes. On any other size the buffer and the row offsets
            // below would not agree.
            if (JxlDecoderImageOutBufferSize(d, &format, &bytes) != JXL_DEC_SUCCESS ||
                bytes != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                             format.num_channels) {
                fail();
            }
            // Opaque rows are decoded straight into the bitmap and reordered there.
            decoded.picture = Bitmap(width, height, Bitmap::Unfilled{});
            std::uint8_t* out = decoded.picture.Data();
            if (format.num_channels == 4) {
                // Four bytes a pixel do not fit the bitmap's three, so a transparent picture is
                // decoded into its own buffer first.
                pixels.resize(bytes);
                out = pixels.data();
            }
            if (JxlDecoderSetImageOutBuffer(d, &format, out, bytes) != JXL_DEC_SUCCESS) {
                fail();
            }
        } else if (status == JXL_DEC_FULL_IMAGE) {
            break;  // the first frame: an animation's later frames are not decoded
        } else {
            fail();  // an error, or the data ended before the first frame
        }
    }

    const std::size_t stride = static_cast<std::size_t>(width) * format.num_channels;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = decoded.picture.Row(y);
        if (format.num_channels == 4) {
            RgbaToBgr(pixels.data() + stride * static_cast<std::size_t>(y), width, row);
        } else {
            // Source and destination are the same row here, so RgbToBgr has to work in place.
            RgbToBgr(row, width, row);
        }
    }
    return decoded;
}

}  // namespace imaging
