#include "imaging/resample/stretch_plan.h"

#include <algorithm>

#include "imaging/resample/stretch_tables.h"

namespace imaging::stretch {

namespace {

void PlanEnlarge(AxisPlan& plan, int unit) {
    plan.cubic.resize(static_cast<std::size_t>(plan.target));
    for (int t = 0; t < plan.target; ++t) {
        const Taps taps = EnlargeTaps(t, plan.source, plan.target);
        CubicSample& sample = plan.cubic[static_cast<std::size_t>(t)];
        for (int k = 0; k < 4; ++k) {
            // Clamped once here; inside the source the clamp changes nothing, so the bytes are
            // those of the unclamped fast path as well.
            sample.tap[k] = std::clamp(taps.first + k, 0, plan.source - 1) * unit;
            sample.weight[k] = taps.weight[static_cast<std::size_t>(k)];
        }
    }
}

// New sample i covers what is left of source sample a (2^18 - fa), the whole samples a + 1 ...
// b - 1 and the covered part fb of sample b. A cover of a whole sample joins the run; a cover
// of 0 is no head or tail at all.
void PlanShrink(AxisPlan& plan, int unit) {
    const Coverage coverage = ShrinkCoverage(plan.source, plan.target);
    plan.pass = coverage.wide ? Pass::ShrinkWide : Pass::Shrink;
    plan.factor = coverage.factor;
    plan.runsOnly = true;
    plan.box.resize(static_cast<std::size_t>(plan.target));
    for (int i = 0; i < plan.target; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const int a = coverage.whole[at];
        const std::uint32_t headCover = kCoverOne - coverage.fraction[at];
        const int b = coverage.whole[at + 1];
        const std::uint32_t tailCover = coverage.fraction[at + 1];
        int first = a + 1;
        int last = b - 1;
        BoxSpan& span = plan.box[at];
        span.headCover = 0;
        span.tailCover = 0;
        if (headCover == kCoverOne) {
            first = a;
        } else {
            span.headCover = headCover;
        }
        if (tailCover == kCoverOne) {
            last = b;
        } else {
            span.tailCover = tailCover;
        }
        // An absent head or tail is multiplied by 0 but still read: point it at sample a.
        span.head = a * unit;
        span.tail = (span.tailCover != 0 ? b : a) * unit;
        span.first = first * unit;
        span.count = last - first + 1;
        plan.runsOnly = plan.runsOnly && span.headCover == 0 && span.tailCover == 0;
        const int from = span.headCover != 0 ? a : first;
        const int to = span.tailCover != 0 ? b : last;
        plan.widestSpan = std::max(plan.widestSpan, to - from + 1);
    }
}

}  // namespace

AxisPlan MakeAxisPlan(int source, int target, int unit) {
    AxisPlan plan;
    plan.source = source;
    plan.target = target;
    if (target > source) {
        plan.pass = Pass::Enlarge;
        PlanEnlarge(plan, unit);
    } else if (target < source) {
        PlanShrink(plan, unit);
    }
    return plan;
}

StretchPlan MakeStretchPlan(int sourceWidth, int sourceHeight, int width, int height, SimdPath path) {
    StretchPlan plan;
    plan.horizontal = MakeAxisPlan(sourceWidth, width, 3);
    plan.vertical = MakeAxisPlan(sourceHeight, height, 1);
    plan.kernels = &KernelsFor(path);
    return plan;
}

}  // namespace imaging::stretch
