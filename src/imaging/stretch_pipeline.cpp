/*
 * Produces the target rows [first, last) of a stretch, resampling across each source row first and
 * then down the columns. When the height stays the same, strips of up to eight rows go from the
 * source straight into the target. Otherwise AcrossRows converts source rows on demand, and the
 * sweep for the vertical pass combines them by weight or cover into one target row at a time. A
 * null row from the source travels up as false and ends the sweep; target rows finished before
 * that stay written.
 */
#include "stretch_pipeline.h"

#include <algorithm>

#include "stretch_tables.h"

namespace imaging::stretch {

namespace {

// Runs the horizontal pass over one strip of rows.
class Across {
public:
    // Scratch is sized once for a full strip, from the byte widths of the source and target rows
    // at three bytes per pixel. A pass that leaves the width alone needs none.
    explicit Across(const StretchPlan& plan)
        : plan_(plan),
          scratch_(plan.horizontal.pass == Pass::None
                       ? 0
                       : StripScratchBytes(static_cast<std::size_t>(plan.horizontal.source) * 3,
                                           static_cast<std::size_t>(plan.horizontal.target) * 3)) {}

    // Source rows [y, y + n) of `source` into `out[0...n-1]`; false when the source gave up.
    bool Strip(SourceRows& source, int y, int n, std::uint8_t* const* out) {
        AcrossStrip strip;
        strip.rows = n;
        strip.inBytes = static_cast<std::size_t>(plan_.horizontal.source) * 3;
        strip.outBytes = static_cast<std::size_t>(plan_.horizontal.target) * 3;
        strip.scratch = scratch_.data();
        // All source rows are fetched before anything is written, so a failure leaves the output
        // rows untouched. It also means that up to eight row pointers are in use together, and the
        // source must keep them valid until the pass is done.
        for (int r = 0; r < kStripRows; ++r) {
            if (r < n) {
                strip.in[r] = source.Row(y + r);
                if (strip.in[r] == nullptr) {
                    return false;
                }
                strip.out[r] = out[r];
            } else {
                // A kernel may load all eight input rows whatever `rows` says, so the unused
                // places repeat the last real row. Their outputs stay null and must not be
                // written. This needs n to be at least 1.
                strip.in[r] = strip.in[n - 1];
                strip.out[r] = nullptr;
            }
        }
        const AxisPlan& axis = plan_.horizontal;
        switch (axis.pass) {
            case Pass::Enlarge:
                plan_.kernels->cubicAcross(strip, axis.cubic.data(), axis.target);
                break;
            case Pass::Shrink:
                (axis.runsOnly ? plan_.kernels->boxAcrossRuns : plan_.kernels->boxAcross)(
                    strip, axis.box.data(), axis.target, axis.factor);
                break;
            case Pass::ShrinkWide:
                // The wide shrink has no strip kernel; it runs row by row and leaves the scratch
                // alone.
                for (int r = 0; r < n; ++r) {
                    BoxRowWide(strip.in[r], strip.out[r], axis.box.data(), axis.target);
                }
                break;
            case Pass::None:
                // Reached only when neither width nor height changes, since AcrossRows passes
                // source rows through without calling Strip.
                for (int r = 0; r < n; ++r) {
                    std::copy(strip.in[r], strip.in[r] + strip.outBytes, strip.out[r]);
                }
                break;
        }
        return true;
    }

private:
    // Held by reference: the plan must outlive this object.
    const StretchPlan& plan_;
    // Overwritten by each strip, so one Across can work on only one strip at a time.
    std::vector<std::uint8_t> scratch_;
};

// The source rows after the horizontal pass, made a strip at a time and kept for two strips:
// enough for the four taps of a new row of an enlarge, or for the rows of a shrink (a new row
// may share its first row with the one before).
class AcrossRows {
public:
    AcrossRows(const StretchPlan& plan, SourceRows& source) : across_(plan), source_(source) {
        if (plan.horizontal.pass != Pass::None) {
            // The slack keeps a row readable past its end, as kernels may read.
            stride_ = static_cast<std::size_t>(plan.horizontal.target) * 3 + PixelBuffer::kReadSlack;
            storage_.resize(2 * kStripRows * stride_);
            sourceHeight_ = plan.vertical.source;
        }
    }

    // Source row y resampled across; null when the source gave up.
    const std::uint8_t* Row(int y) {
        // Storage stays empty when the constructor found no horizontal pass, and the caller then
        // gets the source's own pointer.
        if (storage_.empty()) {
            return source_.Row(y);  // the width does not change
        }
        // Strips start at multiples of eight and alternate between two slots. Row 21 is row 5 of
        // strip 2, which goes to slot 0 and replaces strip 0. Four neighbouring rows touch at most
        // two strips, and these are in different slots, so pointers to all four stay valid
        // together.
        const int strip = y / kStripRows;
        const int slot = strip % 2;
        std::uint8_t* rows = storage_.data() + static_cast<std::size_t>(slot) * kStripRows * stride_;
        if (held_[slot] != strip) {
            const int first = strip * kStripRows;
            std::uint8_t* out[kStripRows];
            for (int r = 0; r < kStripRows; ++r) {
                out[r] = rows + static_cast<std::size_t>(r) * stride_;
            }
            // The last strip is cut at the source height: with 20 rows, strip 2 starts at 16 and
            // has 4.
            if (!across_.Strip(source_, first, std::min(kStripRows, sourceHeight_ - first), out)) {
                return nullptr;
            }
            // Marked only after success. A failed Strip has written nothing, so the slot still
            // holds the strip recorded before.
            held_[slot] = strip;
        }
        return rows + static_cast<std::size_t>(y % kStripRows) * stride_;
    }

private:
    Across across_;
    SourceRows& source_;
    std::size_t stride_ = 0;
    int sourceHeight_ = 0;
    std::vector<std::uint8_t> storage_;
    // Strip number held in each slot; -1 matches no strip, so the first request for a slot
    // converts.
    int held_[2] = {-1, -1};
};

bool SweepAcrossOnly(const StretchPlan& plan, SourceRows& source, Bitmap& target, int first, int last) {
    Across across(plan);
    // Strips count from `first` here, not from a multiple of eight, because nothing is kept
    // between them. Rows 5 to 19 are done as 5 to 12 and then 13 to 19.
    for (int y = first; y < last; y += kStripRows) {
        const int n = std::min(kStripRows, last - y);
        std::uint8_t* out[kStripRows];
        for (int r = 0; r < n; ++r) {
            out[r] = target.Row(y + r);
        }
        if (!across.Strip(source, y, n, out)) {
            return false;
        }
    }
    return true;
}

bool SweepEnlarge(const StretchPlan& plan, AcrossRows& across, Bitmap& target, int first, int last) {
    const std::size_t bytes = target.RowBytes();
    for (int t = first; t < last; ++t) {
        const CubicSample& sample = plan.vertical.cubic[static_cast<std::size_t>(t)];
        // The kernel reads all four rows at once, so fetching a later tap must not overwrite an
        // earlier one; the two slots of AcrossRows ensure this for neighbouring rows.
        const std::uint8_t* rows[4];
        for (int k = 0; k < 4; ++k) {
            rows[k] = across.Row(sample.tap[k]);
            if (rows[k] == nullptr) {
                return false;
            }
        }
        plan.kernels->cubicColumns(rows, sample.weight, target.Row(t), bytes);
    }
    return true;
}

// Adds the rows of one span to the sums: head, run, tail, in rising order.
template <typename AddRow, typename Sum>
bool AddSpan(const BoxSpan& span, AcrossRows& across, Sum* sums, std::size_t bytes, AddRow add) {
    // A cover of 0 adds nothing, so the row is not even requested from the source.
    if (span.headCover != 0) {
        const std::uint8_t* row = across.Row(span.head);
        if (row == nullptr) {
            return false;
        }
        add(sums, row, span.headCover, bytes);
    }
    // Each row is added before the next is requested, so a span may be far longer than the two
    // strips kept: 40 rows simply pass through the slots in turn.
    for (int y = span.first; y < span.first + span.count; ++y) {
        const std::uint8_t* row = across.Row(y);
        if (row == nullptr) {
            return false;
        }
        add(sums, row, kCoverOne, bytes);
    }
    if (span.tailCover != 0) {
        const std::uint8_t* row = across.Row(span.tail);
        if (row == nullptr) {
            return false;
        }
        add(sums, row, span.tailCover, bytes);
    }
    return true;
}

bool SweepShrink(const StretchPlan& plan, AcrossRows& across, Bitmap& target, int first, int last) {
    const std::size_t bytes = target.RowBytes();
    // One row of sums per colour byte, as the plain path has; the kernels leave them at the bias.
    std::vector<std::uint32_t> sums(bytes, kShrinkBias);
    for (int i = first; i < last; ++i) {
        // Sums carry over from one target row to the next only as the bias, so finishRow must
        // follow each complete span before another is added.
        if (!AddSpan(plan.vertical.box[static_cast<std::size_t>(i)], across, sums.data(), bytes,
                     plan.kernels->addRow)) {
            return false;
        }
        plan.kernels->finishRow(sums.data(), plan.vertical.factor, target.Row(i), bytes);
    }
    return true;
}

bool SweepShrinkWide(const StretchPlan& plan, AcrossRows& across, Bitmap& target, int first, int last) {
    const std::size_t bytes = target.RowBytes();
    std::vector<std::uint64_t> sums(bytes, kShrinkBias);
    for (int i = first; i < last; ++i) {
        const BoxSpan& span = plan.vertical.box[static_cast<std::size_t>(i)];
        if (!AddSpan(span, across, sums.data(), bytes, AddRowWide)) {
            return false;
        }
        // The divisor is worked out for each span here, where SweepShrink uses one factor for the
        // whole axis.
        FinishRowWide(sums.data(), SpanTotal(span), target.Row(i), bytes);
    }
    return true;
}

}  // namespace

// Strips, scratch and sums are all local to the call, so a range of rows can be swept without any
// earlier range having been done.
bool Sweep(const StretchPlan& plan, SourceRows& source, Bitmap& target, int first, int last) {
    if (plan.vertical.pass == Pass::None) {
        return SweepAcrossOnly(plan, source, target, first, last);
    }
    AcrossRows across(plan, source);
    switch (plan.vertical.pass) {
        case Pass::Enlarge:
            return SweepEnlarge(plan, across, target, first, last);
        case Pass::Shrink:
            return SweepShrink(plan, across, target, first, last);
        case Pass::ShrinkWide:
            return SweepShrinkWide(plan, across, target, first, last);
        // Already handled above, before AcrossRows was built.
        case Pass::None:
            break;
    }
    return true;
}

}  // namespace imaging::stretch
