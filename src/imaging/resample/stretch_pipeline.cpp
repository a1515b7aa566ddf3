/*
 * Makes one band of new rows directly in the target, doing the horizontal work a strip of source
 * rows at a time. Sweep chooses the route from the vertical pass: with the height unchanged,
 * strips go straight to the target; otherwise a vertical loop asks AcrossRows for row numbers and
 * combines the rows it points to. A null row comes back up as false and ends the sweep, with the
 * rows already made left in the target. The vertical loops must ask in rising order, because the
 * ring overwrites older strips as it moves down.
 */
#include "imaging/resample/stretch_pipeline.h"

#include <algorithm>

#include "imaging/resample/stretch_tables.h"

namespace imaging::stretch {

namespace {

// Runs the horizontal pass over one strip of rows.
class Across {
public:
    // The plan is held by reference and must outlive this object. Passes that hand no scratch to a
    // kernel get a buffer of size 0.
    explicit Across(const StretchPlan& plan)
        : plan_(plan),
          scratch_(plan.kernels->usesScratch &&
                           (plan.horizontal.pass == Pass::Enlarge || plan.horizontal.pass == Pass::Shrink)
                       ? StripScratchBytes(static_cast<std::size_t>(plan.horizontal.source) * 3,
                                           static_cast<std::size_t>(plan.horizontal.target) * 3)
                       : 0) {}

    // Source rows [y, y + n) of `source` into `out[0...n-1]`; false when the source gave up.
    bool Strip(SourceRows& source, int y, int n, std::uint8_t* const* out) {
        AcrossStrip strip;
        strip.rows = n;
        strip.inBytes = static_cast<std::size_t>(plan_.horizontal.source) * 3;
        strip.outBytes = static_cast<std::size_t>(plan_.horizontal.target) * 3;
        strip.scratch = scratch_.data();
        for (int r = 0; r < kStripRows; ++r) {
            if (r < n) {
                // All n pointers are gathered before any kernel runs, so they must stay valid
                // together; callers keep n within kStripRows, the number of rows a source keeps. A
                // null here returns before any output is written.
                strip.in[r] = source.Row(y + r);
                if (strip.in[r] == nullptr) {
                    return false;
                }
                strip.out[r] = out[r];
            } else {
                // A short strip repeats its final row, so every input pointer is readable, and the
                // null output gives the spare rows no destination. This needs n to be at least 1.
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
                for (int r = 0; r < n; ++r) {
                    BoxRowWide(strip.in[r], strip.out[r], axis.box.data(), axis.target);
                }
                break;
            case Pass::None:
                // The widths are equal in this pass, so outBytes is the length of the input row
                // too.
                for (int r = 0; r < n; ++r) {
                    std::copy(strip.in[r], strip.in[r] + strip.outBytes, strip.out[r]);
                }
                break;
        }
        return true;
    }

private:
    const StretchPlan& plan_;
    std::vector<std::uint8_t> scratch_;
};

// The source rows after the horizontal pass, made a strip at a time and kept for as many strips
// as the rows one new row reads can touch: its four taps when enlarging, its whole span when
// shrinking (a wide shrink adds its rows one by one and needs only the last two). When the width
// does not change, the source's own rows serve where they stay put, and are copied where not.
class AcrossRows {
public:
    AcrossRows(const StretchPlan& plan, SourceRows& source) : across_(plan), source_(source) {
        // Leaves storage_ empty, which Row takes as the sign to pass requests straight to the
        // source.
        if (plan.horizontal.pass == Pass::None && source.KeepsEveryRow()) {
            return;
        }
        int rowsAtOnce = 2;
        if (plan.vertical.pass == Pass::Enlarge) {
            rowsAtOnce = 4;
        } else if (plan.vertical.pass == Pass::Shrink) {
            rowsAtOnce = plan.vertical.widestSpan;
        }
        // A group of rows may begin on the last row of a strip and so touch one strip more than
        // its size suggests. If strips had 4 rows, a span of 6 would give (6 + 4 - 2) / 4 + 1 = 3,
        // as rows 3 to 8 lie in strips 0, 1 and 2.
        strips_ = (rowsAtOnce + kStripRows - 2) / kStripRows + 1;
        // The slack keeps a row readable past its end, as kernels may read.
        stride_ = static_cast<std::size_t>(plan.horizontal.target) * 3 + PixelBuffer::kReadSlack;
        storage_.resize(static_cast<std::size_t>(strips_) * kStripRows * stride_);
        // No strip has number -1, so each slot is filled on first use.
        held_.assign(static_cast<std::size_t>(strips_), -1);
        sourceHeight_ = plan.vertical.source;
    }

    // Source row y resampled across; null when the source gave up.
    const std::uint8_t* Row(int y) {
        // This test must come first: without a ring strips_ is 0, and the remainder below would
        // divide by zero.
        if (storage_.empty()) {
            return source_.Row(y);
        }
        const int strip = y / kStripRows;
        // Neighbouring strips take the slots in turn. With 2 slots, strip 7 replaces strip 5 in
        // slot 1 while strip 6 stays readable in slot 0.
        const auto slot = static_cast<std::size_t>(strip % strips_);
        std::uint8_t* rows = storage_.data() + slot * kStripRows * stride_;
        if (held_[slot] != strip) {
            const int first = strip * kStripRows;
            std::uint8_t* out[kStripRows];
            for (int r = 0; r < kStripRows; ++r) {
                out[r] = rows + static_cast<std::size_t>(r) * stride_;
            }
            if (!across_.Strip(source_, first, std::min(kStripRows, sourceHeight_ - first), out)) {
                return nullptr;
            }
            // Recorded only after success. A failed strip returns before writing, so the slot's
            // old rows and number still agree.
            held_[slot] = strip;
        }
        return rows + static_cast<std::size_t>(y % kStripRows) * stride_;
    }

private:
    Across across_;
    SourceRows& source_;
    int strips_ = 0;
    std::size_t stride_ = 0;
    int sourceHeight_ = 0;
    std::vector<std::uint8_t> storage_;
    std::vector<int> held_;
};

bool SweepAcrossOnly(const StretchPlan& plan, SourceRows& source, const TargetRows& target, int first,
                     int last) {
    Across across(plan);
    for (int y = first; y < last; y += kStripRows) {
        const int n = std::min(kStripRows, last - y);
        // Entries from n on stay unset; Strip reads only the first n.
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

bool SweepEnlarge(const StretchPlan& plan, AcrossRows& across, const TargetRows& target, int first,
                  int last) {
    const std::size_t bytes = target.bytes;
    for (int t = first; t < last; ++t) {
        const CubicSample& sample = plan.vertical.cubic[static_cast<std::size_t>(t)];
        const std::uint8_t* rows[4];
        for (int k = 0; k < 4; ++k) {
            // The plan has already clamped the taps, so rows repeat at the edges: going from 3
            // rows to 5, new row 1 reads 0, 0, 1, 2 and new row 4 reads 1, 2, 2, 2.
            rows[k] = across.Row(sample.tap[k]);
            if (rows[k] == nullptr) {
                return false;
            }
        }
        plan.kernels->cubicColumns(rows, sample.weight, target.Row(t), bytes);
    }
    return true;
}

bool SweepShrink(const StretchPlan& plan, AcrossRows& across, const TargetRows& target, int first, int last) {
    const std::size_t bytes = target.bytes;
    std::vector<const std::uint8_t*> run(static_cast<std::size_t>(plan.vertical.widestSpan));
    for (int i = first; i < last; ++i) {
        // Shrinking 5 rows to 2 puts the middle boundary at 2.5. New row 0 takes rows 0 and 1 as
        // its run and row 2 as a tail of cover 131072; new row 1 takes row 2 again as its head,
        // then rows 3 and 4.
        const BoxSpan& span = plan.vertical.box[static_cast<std::size_t>(i)];
        // In rising order: head, run, tail.
        BoxRows rows;
        if (span.headCover != 0) {
            rows.head = across.Row(span.head);
            rows.headCover = span.headCover;
            if (rows.head == nullptr) {
                return false;
            }
        }
        for (int j = 0; j < span.count; ++j) {
            run[static_cast<std::size_t>(j)] = across.Row(span.first + j);
            if (run[static_cast<std::size_t>(j)] == nullptr) {
                return false;
            }
        }
        rows.run = run.data();
        rows.count = span.count;
        // The cover decides, not the index: an absent tail still carries the row number where the
        // span begins.
        if (span.tailCover != 0) {
            rows.tail = across.Row(span.tail);
            rows.tailCover = span.tailCover;
            if (rows.tail == nullptr) {
                return false;
            }
        }
        plan.kernels->boxColumns(rows, plan.vertical.factor, target.Row(i), bytes);
    }
    return true;
}

// Wide shrinks add their rows one by one to 64-bit sums: head, run, tail, in rising order.
bool SweepShrinkWide(const StretchPlan& plan, AcrossRows& across, const TargetRows& target, int first,
                     int last) {
    const std::size_t bytes = target.bytes;
    // Nothing else in this function refills the sums, so each later row starts from what
    // FinishRowWide leaves in them.
    std::vector<std::uint64_t> sums(bytes, kShrinkBias);
    for (int i = first; i < last; ++i) {
        const BoxSpan& span = plan.vertical.box[static_cast<std::size_t>(i)];
        auto add = [&](int y, std::uint32_t cover) {
            const std::uint8_t* row = across.Row(y);
            if (row != nullptr) {
                AddRowWide(sums.data(), row, cover, bytes);
            }
            return row != nullptr;
        };
        if (span.headCover != 0 && !add(span.head, span.headCover)) {
            return false;
        }
        for (int y = span.first; y < span.first + span.count; ++y) {
            if (!add(y, kCoverOne)) {
                return false;
            }
        }
        if (span.tailCover != 0 && !add(span.tail, span.tailCover)) {
            return false;
        }
        FinishRowWide(sums.data(), SpanTotal(span), target.Row(i), bytes);
    }
    return true;
}

}  // namespace

bool Sweep(const StretchPlan& plan, SourceRows& source, const TargetRows& target, int first, int last) {
    if (plan.vertical.pass == Pass::None) {
        return SweepAcrossOnly(plan, source, target, first, last);
    }
    // The ring belongs to this call alone, so bands swept separately each resample the source rows
    // they have in common.
    AcrossRows across(plan, source);
    switch (plan.vertical.pass) {
        case Pass::Enlarge:
            return SweepEnlarge(plan, across, target, first, last);
        case Pass::Shrink:
            return SweepShrink(plan, across, target, first, last);
        case Pass::ShrinkWide:
            return SweepShrinkWide(plan, across, target, first, last);
        case Pass::None:
            break;
    }
    return true;
}

}  // namespace imaging::stretch
