/*
 * Decodes the first frame of a GIF in memory by pulling records from giflib one at a time. A
 * graphic control block sets the delay, transparency and disposal of the next image block; the
 * first image block makes the canvas, and later ones are drawn onto it after the disposal of the
 * one before. This goes on until a block with a delay, or the end record. giflib reads strictly
 * forward, so each record has to be consumed whole before the next is asked for.
 */
#include "imaging/codecs/gif_decoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "fileio/c_deleter.h"
#include "imaging/codecs/picture_format.h"
#include "imaging/imaging_error.h"
#include "imaging/imaging_messages.h"

namespace imaging {

namespace {

struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

extern "C" int GifReadFromMemory(GifFileType* gif, GifByteType* buffer, int size) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    // `position` never passes the end, so the subtraction cannot wrap. Near the end fewer bytes
    // than asked for are given, and giflib takes the short count as a failed read.
    const std::size_t count =
        std::min(static_cast<std::size_t>(std::max(size, 0)), reader->bytes.size() - reader->position);
    std::memcpy(buffer, reader->bytes.data() + reader->position, count);
    reader->position += count;
    return static_cast<int>(count);
}

void CloseGif(GifFileType* gif) { DGifCloseFile(gif, nullptr); }

// The rows of an interlaced frame in the order they are stored: four passes.
int StoredRowOrder(int k, int height) {
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        // The number of rows in this pass, rounded up. A height of 10 gives 2, 1, 2 and 5 rows: 0
        // 8, then 4, then 2 6, then 1 3 5 7 9. So k = 3 passes over the first two passes, becomes
        // 0 and gives row 2.
        const int rows = height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (k < rows) {
            return kStart[pass] + k * kStep[pass];
        }
        k -= rows;
    }
    return 0;
}

// Where a block lies on the canvas, cut to the canvas.
struct Area {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// On a canvas 100 wide, a block at 90 with width 20 gives left 90 and width 10. One at 120 gives
// left 100 and width 0: using `left` as the lower bound keeps the size from going negative.
Area AreaOnCanvas(const GifImageDesc& block, const Bitmap& canvas) {
    const int left = std::clamp(block.Left, 0, canvas.Width());
    const int top = std::clamp(block.Top, 0, canvas.Height());
    return Area{left, top, std::clamp(block.Left + block.Width, left, canvas.Width()) - left,
                std::clamp(block.Top + block.Height, top, canvas.Height()) - top};
}

// What is to be done with a drawn block before the next one is drawn.
struct Disposal {
    int mode = DISPOSAL_UNSPECIFIED;
    Area area;
    std::vector<std::uint8_t> before;  // the area's rows before the block, for DISPOSE_PREVIOUS
};

bool Empty(const Area& area) { return area.width == 0 || area.height == 0; }

std::vector<std::uint8_t> CopyArea(const Bitmap& canvas, const Area& area) {
    if (Empty(area)) return {};  // a block wholly off the canvas: nothing to keep
    const std::size_t rowBytes = static_cast<std::size_t>(area.width) * 3;
    std::vector<std::uint8_t> copy(rowBytes * static_cast<std::size_t>(area.height));
    for (int y = 0; y < area.height; ++y) {
        std::memcpy(copy.data() + rowBytes * static_cast<std::size_t>(y),
                    canvas.Row(area.top + y) + 3 * static_cast<std::size_t>(area.left), rowBytes);
    }
    return copy;
}

void Dispose(Bitmap& canvas, const Disposal& disposal) {
    const Area& area = disposal.area;
    // An empty area also has an empty `before`, which must not be read.
    if (Empty(area)) return;
    const std::size_t rowBytes = static_cast<std::size_t>(area.width) * 3;
    for (int y = 0; y < area.height; ++y) {
        std::uint8_t* row = canvas.Row(area.top + y) + 3 * static_cast<std::size_t>(area.left);
        // Modes other than these two leave the drawn pixels as they are.
        if (disposal.mode == DISPOSE_BACKGROUND) {
            std::memset(row, 255, rowBytes);
        } else if (disposal.mode == DISPOSE_PREVIOUS) {
            std::memcpy(row, disposal.before.data() + rowBytes * static_cast<std::size_t>(y), rowBytes);
        }
    }
}

// Serves one file and one call of FirstFrame, which moves the canvas out. It keeps a reference to
// the name and a view of the bytes, so both must outlive it, and giflib holds the address of
// reader_, so an opened reader must stay where it is.
class GifReader {
public:
    GifReader(std::span<const std::uint8_t> file, const std::string& name, std::int64_t maxPixels)
        : reader_{file}, name_(name), maxPixels_(maxPixels) {
        int error = 0;
        // Opening already reads the GIF header through the callback. On failure there is no
        // GifFileType to ask, so the code comes back through `error`.
        gif_.reset(DGifOpen(&reader_, GifReadFromMemory, &error));
        if (!gif_) {
            Fail(error);
        }
    }

    DecodedPicture FirstFrame() {
        GraphicsControlBlock control = NoControl();
        Disposal disposal;
        bool drawn = false;
        for (;;) {
            GifRecordType type = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(gif_.get(), &type) != GIF_OK) {
                Fail(gif_->Error);
            }
            if (type == TERMINATE_RECORD_TYPE) {
                // An end record before any image block leaves nothing to show; after one, the
                // blocks drawn so far are the frame, even without a delay.
                if (!drawn) {
                    throw ReadFailure(PictureFormat::Gif, name_, Phrase{messages::kNoPictureData, {}});
                }
                break;
            }
            if (type == EXTENSION_RECORD_TYPE) {
                ReadExtension(control);
                continue;
            }
            if (type != IMAGE_DESC_RECORD_TYPE) {
                continue;
            }
            // Fills gif_->Image, which MakeCanvas, AreaOnCanvas and DrawBlock all rely on.
            if (DGifGetImageDesc(gif_.get()) != GIF_OK) {
                Fail(gif_->Error);
            }
            if (!drawn) {
                MakeCanvas();
            } else {
                // Done only when another block follows, so the disposal of the last block drawn
                // never touches the result.
                Dispose(canvas_, disposal);
            }
            const Area area = AreaOnCanvas(gif_->Image, canvas_);
            // Built before DrawBlock, because drawing overwrites the pixels that CopyArea keeps.
            disposal = Disposal{control.DisposalMode, area,
                                control.DisposalMode == DISPOSE_PREVIOUS ? CopyArea(canvas_, area)
                                                                         : std::vector<std::uint8_t>{}};
            DrawBlock(control.TransparentColor);
            drawn = true;
            if (control.DelayTime > 0) {
                break;  // shown for a while: the first frame is complete
            }
            // Without this, a block with no control block of its own would inherit the transparent
            // index and disposal of the previous one.
            control = NoControl();
        }
        return DecodedPicture{std::move(canvas_), 1};
    }

private:
    static GraphicsControlBlock NoControl() {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        return control;
    }

    [[noreturn]] void Fail(int code) const {
        const char* text = GifErrorString(code);
        // Bytes that run out show up here as a failed read or an early end, and are reported as a
        // truncated file rather than a damaged one.
        const char* phrase = code == D_GIF_ERR_NOT_ENOUGH_MEM ? messages::kOutOfMemory
                             : code == D_GIF_ERR_READ_FAILED || code == D_GIF_ERR_EOF_TOO_SOON
                                 ? messages::kTruncated
                                 : messages::kDamaged;
        throw ReadFailure(PictureFormat::Gif, name_,
                          LibraryReason("giflib", text != nullptr ? text : "", name_, phrase));
    }

    // A graphic control block applies to the next image block.
    void ReadExtension(GraphicsControlBlock& control) {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif_.get(), &code, &block) != GIF_OK) {
            Fail(gif_->Error);
        }
        // block[0] is the length of the data after it. A control block needs 4 bytes, so a shorter
        // one is passed over and `control` keeps its values.
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
            DGifExtensionToGCB(block[0], block + 1, &control);
        }
        // The remaining sub-blocks are read until giflib gives null, for every kind of extension;
        // otherwise the next record type would be read from the middle of this one.
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif_.get(), &block) != GIF_OK) {
                Fail(gif_->Error);
            }
        }
    }

    // The logical screen, widened to hold the first block; white.
    void MakeCanvas() {
        const GifImageDesc& block = gif_->Image;
        // With a screen 100 wide, a first block at 10 with width 120 makes the canvas 130 wide.
        // Later blocks do not widen it; they are cut by AreaOnCanvas.
        const std::int64_t width =
            std::max<std::int64_t>(gif_->SWidth, std::int64_t{block.Left} + block.Width);
        const std::int64_t height =
            std::max<std::int64_t>(gif_->SHeight, std::int64_t{block.Top} + block.Height);
        CheckPixelCount(PictureFormat::Gif, name_, width, height, maxPixels_);
        // Such a block writes every pixel itself, so filling the canvas white first would be
        // wasted work. DrawBlock must then leave no pixel out, which coveredByFirst_ tells it.
        const bool blockCoversCanvas =
            block.Left == 0 && block.Top == 0 && block.Width == width && block.Height == height;
        canvas_ = blockCoversCanvas
                      ? Bitmap(static_cast<int>(width), static_cast<int>(height), Bitmap::Unfilled{})
                      : Bitmap(static_cast<int>(width), static_cast<int>(height));
        coveredByFirst_ = blockCoversCanvas;
    }

    void DrawBlock(int transparent) {
        const GifImageDesc& block = gif_->Image;
        // A block's own colour table goes before the file's global one.
        const ColorMapObject* colours = block.ColorMap != nullptr ? block.ColorMap : gif_->SColorMap;
        if (colours == nullptr) {
            throw ReadFailure(PictureFormat::Gif, name_, Phrase{messages::kNoColourTable, {}});
        }
        // Each index's blue, green and red in the low three bytes of a word (the fourth byte is
        // overwritten by the next pixel), so a pixel is one store. Indexes past the table are
        // white; the transparent one is left out below, unless the canvas beneath is still
        // unfilled, where it is white too.
        std::uint8_t bgrOfIndex[256][4] = {};
        for (int index = 0; index < 256; ++index) {
            const bool shown = index != transparent && index < colours->ColorCount;
            const GifColorType white{255, 255, 255};
            const GifColorType& colour = shown ? colours->Colors[index] : white;
            bgrOfIndex[index][0] = colour.Blue;
            bgrOfIndex[index][1] = colour.Green;
            bgrOfIndex[index][2] = colour.Red;
        }
        // On an unfilled canvas a transparent pixel has nothing beneath it, so it is stored as
        // white from the table instead of being skipped. The flag is cleared at once, as it holds
        // for the first block only.
        const bool seeThrough = transparent != NO_TRANSPARENT_COLOR && !coveredByFirst_;
        coveredByFirst_ = false;
        const Area area = AreaOnCanvas(block, canvas_);
        // Columns of each line to pass over, 0 for a block that starts on the canvas. When the
        // block starts beyond the right edge this is negative, but area.width is then 0 and the
        // rows are skipped before it is used.
        const int skippedLeft = area.left - block.Left;
        std::vector<GifPixelType> line(static_cast<std::size_t>(std::max(block.Width, 1)));
        for (int k = 0; k < block.Height; ++k) {
            // Every line is decoded, even one that falls off the canvas, because the compressed
            // data can only be read in order.
            if (DGifGetLine(gif_.get(), line.data(), block.Width) != GIF_OK) {
                Fail(gif_->Error);
            }
            const int y = block.Top + (block.Interlace ? StoredRowOrder(k, block.Height) : k);
            if (y < area.top || y >= area.top + area.height || area.width == 0) {
                continue;
            }
            std::uint8_t* row = canvas_.Row(y) + 3 * static_cast<std::size_t>(area.left);
            const GifPixelType* index = line.data() + skippedLeft;
            if (seeThrough) {
                for (int x = 0; x < area.width; ++x, row += 3) {
                    if (index[x] != transparent) {
                        std::memcpy(row, bgrOfIndex[index[x]], 3);
                    }
                }
                continue;
            }
            const int last = area.width - 1;
            // Each store spills one byte into the next pixel, which the next store overwrites. The
            // last pixel takes exactly 3 bytes, so nothing is written to the right of the area: a
            // width of 4 stores at 0, 3, 6 and 9 and ends at 12.
            for (int x = 0; x < last; ++x, row += 3) {
                std::memcpy(row, bgrOfIndex[index[x]], 4);
            }
            std::memcpy(row, bgrOfIndex[index[last]], 3);
        }
    }

    MemoryReader reader_;
    std::unique_ptr<GifFileType, fileio::CDeleter<CloseGif>> gif_;
    const std::string& name_;
    std::int64_t maxPixels_;
    Bitmap canvas_;
    bool coveredByFirst_ = false;  // the first block covers the whole canvas, not yet filled
};

}  // namespace

DecodedPicture DecodeGif(std::span<const std::uint8_t> file, const std::string& name,
                         std::int64_t maxPixels) {
    return GifReader(file, name, maxPixels).FirstFrame();
}

}  // namespace imaging
