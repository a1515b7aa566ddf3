/*
 * Drains a RowDecoder into a bitmap, either row for row or resized on the way. For resizing, Sweep
 * pulls source rows by number from a ring that decodes forward on demand, so the memory for them
 * does not grow with the picture's height. A row that fails to decode ends the work with a throw
 * of the decoder's own Error().
 */
#include "imaging/codecs/row_decoder.h"

#include <algorithm>
#include <vector>

#include "imaging/imaging_error.h"
#include "imaging/resample/cpu_dispatch.h"
#include "imaging/resample/stretch_pipeline.h"
#include "imaging/resample/stretch_plan.h"

namespace imaging {

namespace {

// The decoder's rows in a small ring, decoded when the sweep first asks for them.
class DecodedRows : public stretch::SourceRows {
public:
    explicit DecodedRows(RowDecoder& decoder)
        : decoder_(decoder),
          stride_(static_cast<std::size_t>(decoder.StoredSize().width) * 3 + PixelBuffer::kReadSlack),
          storage_(stride_ * kKeptRows) {}

    // Decodes forward until row y is in the ring. An earlier y is answered from its slot, which is
    // right only for the last kKeptRows rows decoded: an older one has been overwritten.
    const std::uint8_t* Row(int y) override {
        while (decoded_ <= y) {
            if (!decoder_.ReadRow(Slot(decoded_))) {
                return nullptr;
            }
            ++decoded_;
        }
        return Slot(y);
    }

private:
    std::uint8_t* Slot(int y) { return storage_.data() + static_cast<std::size_t>(y % kKeptRows) * stride_; }

    RowDecoder& decoder_;
    std::size_t stride_;
    std::vector<std::uint8_t> storage_;
    int decoded_ = 0;
};

}  // namespace

Bitmap DecodeAllRows(RowDecoder& decoder) {
    const Size size = decoder.StoredSize();
    Bitmap picture(size.width, size.height, Bitmap::Unfilled{});
    for (int y = 0; y < size.height; ++y) {
        if (!decoder.ReadRow(picture.Row(y))) {
            throw decoder.Error();
        }
    }
    return picture;
}

Bitmap DecodeRowsStretched(RowDecoder& decoder, Size target) {
    const Size size = decoder.StoredSize();
    // At equal size nothing needs resampling, so the plan and the ring are skipped.
    if (target == size) {
        return DecodeAllRows(decoder);
    }
    Bitmap picture(target.width, target.height, Bitmap::Unfilled{});
    const stretch::StretchPlan plan =
        stretch::MakeStretchPlan(size.width, size.height, target.width, target.height, ActiveSimdPath());
    DecodedRows rows(decoder);
    if (!stretch::Sweep(plan, rows, picture, 0, target.height)) {
        throw decoder.Error();
    }
    return picture;
}

}  // namespace imaging
