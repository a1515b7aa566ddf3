#include "imaging/codecs/gif_decoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/codecs/picture_format.h"
#include "imaging/imaging_error.h"

namespace imaging {

namespace {

struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

extern "C" int GifReadFromMemory(GifFileType* gif, GifByteType* buffer, int size) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t count =
        std::min(static_cast<std::size_t>(std::max(size, 0)), reader->bytes.size() - reader->position);
    std::memcpy(buffer, reader->bytes.data() + reader->position, count);
    reader->position += count;
    return static_cast<int>(count);
}

struct GifClose {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

// The rows of an interlaced frame in the order they are stored: four passes.
int StoredRowOrder(int k, int height) {
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows = height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (k < rows) {
            return kStart[pass] + k * kStep[pass];
        }
        k -= rows;
    }
    return 0;
}

}  // namespace

DecodedPicture DecodeGif(std::span<const std::uint8_t> file, const std::string& name,
                         std::int64_t maxPixels) {
    const std::string failure = ReadFailure(PictureFormat::Gif, name);
    MemoryReader reader{file};
    int error = 0;
    const std::unique_ptr<GifFileType, GifClose> gif(DGifOpen(&reader, GifReadFromMemory, &error));
    auto fail = [&](int code) {
        const char* text = GifErrorString(code);
        throw ImagingError(failure + (text != nullptr ? text : "データが壊れています"));
    };
    if (!gif) {
        fail(error);
    }

    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) != GIF_OK) {
            fail(gif->Error);
        }
        if (type == TERMINATE_RECORD_TYPE) {
            throw ImagingError(failure + "画像のデータがありません");
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK) {
                fail(gif->Error);
            }
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
                GraphicsControlBlock control{};
                DGifExtensionToGCB(block[0], block + 1, &control);
                transparent = control.TransparentColor;
            }
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK) {
                    fail(gif->Error);
                }
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) {
            continue;
        }

        if (DGifGetImageDesc(gif.get()) != GIF_OK) {
            fail(gif->Error);
        }
        const GifImageDesc& frame = gif->Image;
        const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
        if (colours == nullptr) {
            throw ImagingError(failure + "色の表がありません");
        }
        // A canvas smaller than its first frame is widened to hold it.
        const std::int64_t width =
            std::max<std::int64_t>(gif->SWidth, std::int64_t{frame.Left} + frame.Width);
        const std::int64_t height =
            std::max<std::int64_t>(gif->SHeight, std::int64_t{frame.Top} + frame.Height);
        CheckPixelCount(PictureFormat::Gif, name, width, height, maxPixels);
        // The canvas is white: where the frame does not reach, and under the transparent colour
        // and indexes past the table, which therefore read as white below.
        const bool frameCoversCanvas =
            frame.Left == 0 && frame.Top == 0 && frame.Width == width && frame.Height == height;
        DecodedPicture decoded{
            frameCoversCanvas ? Bitmap(static_cast<int>(width), static_cast<int>(height), Bitmap::Unfilled{})
                              : Bitmap(static_cast<int>(width), static_cast<int>(height)),
            1};
        // Each index's blue, green and red in the low three bytes of a word (the fourth byte is
        // overwritten by the next pixel), so a pixel is one store.
        std::uint8_t bgrOfIndex[256][4] = {};
        for (int index = 0; index < 256; ++index) {
            const bool shown = index != transparent && index < colours->ColorCount;
            const GifColorType white{255, 255, 255};
            const GifColorType& colour = shown ? colours->Colors[index] : white;
            bgrOfIndex[index][0] = colour.Blue;
            bgrOfIndex[index][1] = colour.Green;
            bgrOfIndex[index][2] = colour.Red;
        }
        Bitmap& picture = decoded.picture;
        std::vector<GifPixelType> line(static_cast<std::size_t>(std::max(frame.Width, 1)));
        for (int k = 0; k < frame.Height; ++k) {
            if (DGifGetLine(gif.get(), line.data(), frame.Width) != GIF_OK) {
                fail(gif->Error);
            }
            const int y = frame.Top + (frame.Interlace ? StoredRowOrder(k, frame.Height) : k);
            std::uint8_t* row = picture.Row(y) + 3 * static_cast<std::size_t>(frame.Left);
            const int last = frame.Width - 1;
            for (int x = 0; x < last; ++x, row += 3) {
                std::memcpy(row, bgrOfIndex[line[static_cast<std::size_t>(x)]], 4);
            }
            if (last >= 0) {
                std::memcpy(row, bgrOfIndex[line[static_cast<std::size_t>(last)]], 3);
            }
        }
        return decoded;
    }
}

}  // namespace imaging
