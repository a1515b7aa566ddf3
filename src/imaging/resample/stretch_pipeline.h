#pragma once
// The fast SmoothStretch works through a picture in one sweep, without an intermediate picture:
// each source row is resampled across (the horizontal pass) when the first new row that needs it
// is made, into a small ring of rows, and the new rows are made from that ring (the vertical
// pass). The horizontal pass still comes first for every byte, so the bytes are those of the
// two-pass plain path. A sweep can cover a band of the new rows, so two threads can share a
// picture, and its source rows can come from a decoder as they are decoded.

#include <cstdint>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/resample/stretch_plan.h"

namespace imaging::stretch {

// Where a sweep reads the source picture's rows.
class SourceRows {
public:
    static constexpr int kKeptRows = kStripRows;

    virtual ~SourceRows() = default;
    // Row y, followed by PixelBuffer::kReadSlack readable bytes. A sweep asks for rows in rising
    // order, except that it may ask again for any of the kKeptRows rows up to the highest one
    // asked for so far, and it uses those rows together; rows below them it never asks for again.
    // Null when the source gave up (a decoding error): the sweep stops.
    virtual const std::uint8_t* Row(int y) = 0;
    // True when every row stays where it is for the whole sweep (a picture in memory).
    virtual bool KeepsEveryRow() const { return false; }
};

// The rows of a bitmap in memory.
class BitmapRows : public SourceRows {
public:
    explicit BitmapRows(const Bitmap& picture) : picture_(picture) {}
    const std::uint8_t* Row(int y) override { return picture_.Row(y); }
    bool KeepsEveryRow() const override { return true; }

private:
    const Bitmap& picture_;
};

// Where a sweep writes the new picture: row t at first + t x stride, 3 x the new width bytes of it.
// A whole bitmap, or a rectangle of a larger one.
struct TargetRows {
    std::uint8_t* first = nullptr;
    std::size_t stride = 0;
    std::size_t bytes = 0;

    std::uint8_t* Row(int t) const { return first + static_cast<std::size_t>(t) * stride; }
    // Every row of `bitmap`.
    static TargetRows Of(Bitmap& bitmap) {
        return TargetRows{bitmap.Data(), bitmap.RowBytes(), bitmap.RowBytes()};
    }
};

// Writes rows [first, last) of `target` (the plan's target size) from `source`, and nothing but
// their bytes. Returns false when the source gave up. Throws std::bad_alloc when its few rows of
// working memory cannot be had.
bool Sweep(const StretchPlan& plan, SourceRows& source, const TargetRows& target, int first, int last);
inline bool Sweep(const StretchPlan& plan, SourceRows& source, Bitmap& target, int first, int last) {
    return Sweep(plan, source, TargetRows::Of(target), first, last);
}

}  // namespace imaging::stretch
