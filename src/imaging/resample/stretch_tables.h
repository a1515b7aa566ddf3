#pragma once
// The per-axis tables of SmoothStretch, computed once per pass in 80-bit long double and cut
// toward zero: the four cubic taps of each new sample when an axis grows, the boundaries of the
// source area under each new sample when it shrinks. The plain path and the fast paths both
// work from these, so they differ only in how they run the integer arithmetic.
//
// Fixed-point budget.
// Enlarging: weights are 2^20 for 1.0; a sum starts at 2^19 (one half) and stays within signed
//   32 bits, as the magnitudes of one tap set add up to at most about 1.25 x 2^20.
// Shrinking: a whole source pixel covers 2^18; a sum starts at 2^17 (half a source pixel) and
//   the byte is bits 40...47 of sum x F, with F about 2^22 x D / S. In 32 bits this holds up to
//   64 source pixels per new pixel (255 x 64 x 2^18 < 2^32). Beyond that ("wide" shrinks) the
//   sums are 64-bit and divided by the total coverage instead, so a uniform picture stays uniform
//   and every byte is within 1 of the exact area average.

#include <array>
#include <cstdint>
#include <vector>

namespace imaging::stretch {

constexpr std::int32_t kWeightOne = 1 << 20;
constexpr std::int32_t kEnlargeBias = 1 << 19;
constexpr std::int32_t kEnlargeTop = 255 * kWeightOne;
constexpr std::uint32_t kCoverOne = 1U << 18;
constexpr std::uint32_t kShrinkBias = 1U << 17;
constexpr int kFactorShift = 40;
constexpr std::int64_t kMostNarrowRatio = 64;

// The four taps of one new sample: source indices first ... first + 3 (the first may lie before
// the source, the last beyond it: callers clamp) and their weights.
struct Taps {
    int first = 0;
    std::array<std::int32_t, 4> weight{};
};

// New sample t of d falls on source position (s - 1) t / (d - 1): the first on sample 0, the
// last on sample s - 1.
Taps EnlargeTaps(int t, int s, int d);

// The boundaries of the new samples on the source axis: boundary j lies at s j / d, split into
// its whole part and its fraction in units of 2^-18 (0 ... 2^18, both included). New sample i
// runs from boundary i to boundary i + 1; the last boundary is s itself with no fraction.
struct Coverage {
    std::vector<int> whole;
    std::vector<std::uint32_t> fraction;
    std::uint32_t factor = 0;  // F
    bool wide = false;         // more than 64 source pixels per new pixel
};

Coverage ShrinkCoverage(int s, int d);

}  // namespace imaging::stretch
