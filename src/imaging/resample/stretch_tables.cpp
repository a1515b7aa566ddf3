/*
 * Turns a pair of axis lengths into fixed-point tables: four weighted taps per new sample for
 * growth, or area boundaries and a scale factor for shrinking. Positions are worked out in long
 * double and become integers only at the end.
 */
#include "imaging/resample/stretch_tables.h"

#include <cmath>

#include "imaging/resample/smooth_stretch.h"

namespace imaging {

// Weights of the cubic through samples at 0, 1, 2 and 3, taken at x. For x = 1.5 they are -65535,
// 589824, 589824 and -65535.
std::array<std::int32_t, 4> LagrangeWeights(long double x) {
    constexpr long double kSixth = 1.0L / 6.0L;
    constexpr long double kHalf = 1.0L / 2.0L;
    const long double values[4] = {
        -(x - 1) * (x - 2) * (x - 3) * kSixth,
        x * (x - 2) * (x - 3) * kHalf,
        -x * (x - 1) * (x - 3) * kHalf,
        x * (x - 1) * (x - 2) * kSixth,
    };
    std::array<std::int32_t, 4> weights{};
    for (int i = 0; i < 4; ++i) {
        // The conversion cuts toward zero: a negative weight ends up to one unit nearer zero.
        weights[static_cast<std::size_t>(i)] =
            static_cast<std::int32_t>(values[i] * stretch::kWeightOne + 0.5L);
    }
    return weights;
}

namespace stretch {

namespace {
constexpr long double kFactorOne = 4194304.0L;  // 2^22
}

// Needs d of at least 2, or the division is by zero.
Taps EnlargeTaps(int t, int s, int d) {
    const long double position =
        static_cast<long double>(std::int64_t{s - 1} * t) / static_cast<long double>(d - 1);
    const long double whole = std::truncl(position);
    // Adding 1 places the position between the second and third taps.
    return Taps{static_cast<int>(whole) - 1, LagrangeWeights(position - whole + 1)};
}

Coverage ShrinkCoverage(int s, int d) {
    Coverage coverage;
    coverage.factor = static_cast<std::uint32_t>(std::truncl(
        (1.0L / (static_cast<long double>(s) / static_cast<long double>(d))) * kFactorOne + 0.5L));
    // Exactly 64 source samples per new one still counts as narrow.
    coverage.wide = std::int64_t{s} > kMostNarrowRatio * d;
    coverage.whole.resize(static_cast<std::size_t>(d) + 1);
    coverage.fraction.resize(static_cast<std::size_t>(d) + 1);
    for (int j = 0; j <= d; ++j) {
        const long double boundary =
            static_cast<long double>(std::int64_t{s} * j) / static_cast<long double>(d);
        const long double whole = std::truncl(boundary);
        coverage.whole[static_cast<std::size_t>(j)] = static_cast<int>(whole);
        // Rounding can lift a fraction to a full 2^18 without carrying into the whole part.
        coverage.fraction[static_cast<std::size_t>(j)] =
            static_cast<std::uint32_t>(std::truncl((boundary - whole) * kCoverOne + 0.5L));
    }
    return coverage;
}

}  // namespace stretch
}  // namespace imaging
