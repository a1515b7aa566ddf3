/*
 * Parses the bytes as a WebP container, checks the canvas size before any pixel buffer is
 * allocated, then decodes the first frame along one of two paths. An opaque frame that covers the
 * canvas is decoded straight into the result; any other goes through a BGRA buffer that is
 * flattened onto a filled canvas. The demuxer and its iterators point into the caller's bytes, so
 * those must stay valid for the whole call.
 */
#include "imaging/codecs/webp_decoder.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "fileio/c_deleter.h"
#include "imaging/codecs/exif_orientation.h"
#include "imaging/codecs/picture_format.h"
#include "imaging/codecs/pixel_conversion.h"
#include "imaging/imaging_error.h"
#include "imaging/imaging_messages.h"

namespace imaging {

namespace {

// The first frame's iterator, released on leaving.
class FirstFrame {
public:
    explicit FirstFrame(WebPDemuxer* demux) : found_(WebPDemuxGetFrame(demux, 1, &iterator_) != 0) {}
    ~FirstFrame() { WebPDemuxReleaseIterator(&iterator_); }
    FirstFrame(const FirstFrame&) = delete;
    FirstFrame& operator=(const FirstFrame&) = delete;
    bool Found() const { return found_; }
    const WebPIterator& operator*() const { return iterator_; }

private:
    // Must stay declared before found_: members are initialised in this order, so the iterator is
    // zeroed first and then filled by the call that sets found_. Swapped, the zeroing would wipe
    // the frame just fetched.
    WebPIterator iterator_{};
    bool found_;
};

int OrientationOf(WebPDemuxer* demux) {
    if ((WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG) == 0) {
        return 1;
    }
    // Zeroed so that the release below has a valid iterator even when no chunk is found.
    WebPChunkIterator chunk{};
    int orientation = 1;
    if (WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
        orientation = ExifOrientation({chunk.chunk.bytes, chunk.chunk.size});
    }
    WebPDemuxReleaseChunkIterator(&chunk);
    return orientation;
}

}  // namespace

DecodedPicture DecodeWebp(std::span<const std::uint8_t> file, const std::string& name,
                          std::int64_t maxPixels) {
    // Throws on each call, so the code after a failed check never runs with a null demuxer or a
    // missing frame.
    auto fail = [&](const char* reason) { throw ReadFailure(PictureFormat::Webp, name, Phrase{reason, {}}); };
    const WebPData data{file.data(), file.size()};
    const std::unique_ptr<WebPDemuxer, fileio::CDeleter<WebPDemuxDelete>> demux(WebPDemux(&data));
    if (!demux) {
        fail(messages::kDamaged);
    }
    const int width = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
    const int height = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
    CheckPixelCount(PictureFormat::Webp, name, width, height, maxPixels);
    // Declared after demux and therefore destroyed before it: the iterator has to be released
    // while its demuxer still exists.
    const FirstFrame frame(demux.get());
    if (!frame.Found()) {
        fail(messages::kNoPictureData);
    }
    const WebPIterator& first = *frame;
    // The orientation is only reported; the pixels below stay as stored.
    DecodedPicture decoded{Bitmap(), OrientationOf(demux.get())};

    const bool wholeCanvas =
        first.x_offset == 0 && first.y_offset == 0 && first.width == width && first.height == height;
    if (!first.has_alpha && wholeCanvas) {
        // No fill is needed, since the decoder writes the whole canvas.
        decoded.picture = Bitmap(width, height, Bitmap::Unfilled{});
        Bitmap& picture = decoded.picture;
        if (!WebPDecodeBGRInto(first.fragment.bytes, first.fragment.size, picture.Data(),
                               picture.RowBytes() * static_cast<std::size_t>(height),
                               static_cast<int>(picture.RowBytes()))) {
            fail(messages::kDamaged);
        }
        return decoded;
    }

    // Transparent, or a frame smaller than the canvas: decoded with its alpha, then flattened
    // onto the white canvas at its place.
    const std::size_t stride = static_cast<std::size_t>(first.width) * 4;
    // Four bytes a pixel without row padding: a 100 x 50 frame has a stride of 400 and takes 20000
    // bytes.
    std::vector<std::uint8_t> bgra(stride * static_cast<std::size_t>(first.height));
    if (!WebPDecodeBGRAInto(first.fragment.bytes, first.fragment.size, bgra.data(), bgra.size(),
                            static_cast<int>(stride))) {
        fail(messages::kDamaged);
    }
    decoded.picture = Bitmap(width, height);
    Bitmap& picture = decoded.picture;
    // Clips the frame at the canvas's right edge: 200 pixels at x_offset 300 on a 400-wide canvas
    // leave 100. The loop condition clips the bottom likewise.
    const int across = std::min(first.width, width - first.x_offset);
    for (int y = 0; y < first.height && first.y_offset + y < height; ++y) {
        BgraToBgr(bgra.data() + stride * static_cast<std::size_t>(y), across,
                  picture.Row(first.y_offset + y) + 3 * static_cast<std::size_t>(first.x_offset));
    }
    return decoded;
}

}  // namespace imaging
