#include "smooth_stretch.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "imaging_error.h"

namespace imaging {

namespace {

// Fixed-point budget.
// Enlarging: weights are 2^20 for 1.0; a sum starts at 2^19 (one half) and stays within signed
//   32 bits, as the magnitudes of one tap set add up to at most about 1.25 x 2^20.
// Shrinking: a whole source pixel covers 2^18; a sum starts at 2^17 (half a source pixel) and
//   the byte is bits 40...47 of sum x F, with F about 2^22 x D / S. In 32 bits this holds up to
//   64 source pixels per new pixel (255 x 64 x 2^18 < 2^32). Beyond that the sums are 64-bit and
//   divided by the total coverage instead, so a uniform picture stays uniform and every byte is
//   within 1 of the exact area average.
constexpr std::int32_t kWeightOne = 1 << 20;
constexpr std::int32_t kEnlargeBias = 1 << 19;
constexpr std::int32_t kEnlargeTop = 255 * kWeightOne;
constexpr std::uint32_t kCoverOne = 1U << 18;
constexpr std::uint32_t kShrinkBias = 1U << 17;
constexpr long double kFactorOne = 4194304.0L;  // 2^22
constexpr int kFactorShift = 40;
constexpr std::int64_t kMostNarrowRatio = 64;

// --- Enlarging ---------------------------------------------------------------------------------

struct Taps {
    int first = 0;  // the source index of the first of four taps; may lie outside the source
    std::array<std::int32_t, 4> weight{};
};

// Destination index t of d falls on source position (s - 1) t / (d - 1): the first on sample 0,
// the last on sample s - 1.
Taps EnlargeTaps(int t, int s, int d) {
    const long double position =
        static_cast<long double>(std::int64_t{s - 1} * t) / static_cast<long double>(d - 1);
    const long double whole = std::truncl(position);
    return Taps{static_cast<int>(whole) - 1, LagrangeWeights(position - whole + 1)};
}

std::uint8_t CubicByte(std::int32_t sum) {
    if (sum < 0) {
        return 0;
    }
    if (sum > kEnlargeTop) {
        return 255;
    }
    return static_cast<std::uint8_t>(sum >> 20);
}

std::int32_t CubicSum(const Taps& taps, int s0, int s1, int s2, int s3) {
    return kEnlargeBias + taps.weight[0] * s0 + taps.weight[1] * s1 + taps.weight[2] * s2 +
           taps.weight[3] * s3;
}

void EnlargeHorizontal(const Bitmap& source, Bitmap& target) {
    const int s = source.Width();
    const int d = target.Width();
    std::vector<Taps> taps(static_cast<std::size_t>(d));
    for (int t = 0; t < d; ++t) {
        taps[static_cast<std::size_t>(t)] = EnlargeTaps(t, s, d);
    }
    for (int y = 0; y < source.Height(); ++y) {
        const std::uint8_t* in = source.Row(y);
        std::uint8_t* out = target.Row(y);
        for (const Taps& k : taps) {
            if (k.first >= 0 && k.first + 3 <= s - 1) {
                // All four taps inside: no clamping needed, the same bytes.
                const std::uint8_t* p = in + 3 * static_cast<std::ptrdiff_t>(k.first);
                for (int c = 0; c < 3; ++c) {
                    *out++ = CubicByte(CubicSum(k, p[c], p[3 + c], p[6 + c], p[9 + c]));
                }
            } else {
                std::array<const std::uint8_t*, 4> p{};
                for (int i = 0; i < 4; ++i) {
                    p[static_cast<std::size_t>(i)] =
                        in + 3 * static_cast<std::ptrdiff_t>(std::clamp(k.first + i, 0, s - 1));
                }
                for (int c = 0; c < 3; ++c) {
                    *out++ = CubicByte(CubicSum(k, p[0][c], p[1][c], p[2][c], p[3][c]));
                }
            }
        }
    }
}

void EnlargeVertical(const Bitmap& source, Bitmap& target) {
    const int s = source.Height();
    const int d = target.Height();
    const std::size_t rowBytes = source.RowBytes();
    for (int t = 0; t < d; ++t) {
        const Taps k = EnlargeTaps(t, s, d);
        std::array<const std::uint8_t*, 4> rows{};
        for (int i = 0; i < 4; ++i) {
            rows[static_cast<std::size_t>(i)] = source.Row(std::clamp(k.first + i, 0, s - 1));
        }
        std::uint8_t* out = target.Row(t);
        for (std::size_t b = 0; b < rowBytes; ++b) {
            out[b] = CubicByte(CubicSum(k, rows[0][b], rows[1][b], rows[2][b], rows[3][b]));
        }
    }
}

// --- Shrinking ---------------------------------------------------------------------------------

// The boundaries of the new pixels on the source axis: boundary j lies at s j / d, split into its
// whole part and its fraction in units of 2^-18 (0 ... 2^18, both included).
struct Coverage {
    std::vector<int> whole;
    std::vector<std::uint32_t> fraction;
    std::uint32_t factor = 0;  // F
    bool wide = false;         // more than 64 source pixels per new pixel
};

Coverage ShrinkCoverage(int s, int d) {
    Coverage coverage;
    coverage.factor = static_cast<std::uint32_t>(std::truncl(
        (1.0L / (static_cast<long double>(s) / static_cast<long double>(d))) * kFactorOne + 0.5L));
    coverage.wide = std::int64_t{s} > kMostNarrowRatio * d;
    coverage.whole.resize(static_cast<std::size_t>(d) + 1);
    coverage.fraction.resize(static_cast<std::size_t>(d) + 1);
    for (int j = 0; j <= d; ++j) {
        const long double boundary =
            static_cast<long double>(std::int64_t{s} * j) / static_cast<long double>(d);
        const long double whole = std::truncl(boundary);
        coverage.whole[static_cast<std::size_t>(j)] = static_cast<int>(whole);
        coverage.fraction[static_cast<std::size_t>(j)] =
            static_cast<std::uint32_t>(std::truncl((boundary - whole) * kCoverOne + 0.5L));
    }
    // The last boundary is s itself with no fraction, so no pixel beyond the last is read.
    return coverage;
}

// The output byte of a sum: bits 40...47 of sum x F; with 64-bit sums, sum / total coverage.
template <typename Sum>
std::uint8_t ShrinkByte(Sum sum, std::uint64_t total, std::uint32_t factor) {
    if constexpr (std::is_same_v<Sum, std::uint32_t>) {
        return static_cast<std::uint8_t>((std::uint64_t{sum} * factor) >> kFactorShift);
    } else {
        return static_cast<std::uint8_t>(sum / total);
    }
}

// One new pixel i runs from boundary i to boundary i + 1: what is left of source pixel a, the
// whole pixels between, and the covered part of source pixel b. `add(index, coverage)` adds one
// source pixel (column or row) with its coverage; the covers add up to the returned total.
template <typename Add>
std::uint64_t CoverSpan(const Coverage& coverage, int i, Add add) {
    const auto at = static_cast<std::size_t>(i);
    const int a = coverage.whole[at];
    const std::uint32_t fa = coverage.fraction[at];
    const int b = coverage.whole[at + 1];
    const std::uint32_t fb = coverage.fraction[at + 1];
    std::uint64_t total = 0;
    if (kCoverOne - fa != 0) {
        add(a, kCoverOne - fa);
        total += kCoverOne - fa;
    }
    for (int j = a + 1; j < b; ++j) {
        add(j, kCoverOne);
        total += kCoverOne;
    }
    if (fb != 0) {
        add(b, fb);
        total += fb;
    }
    return total;
}

template <typename Sum>
void ShrinkHorizontalWith(const Bitmap& source, Bitmap& target, const Coverage& coverage) {
    const int d = target.Width();
    for (int y = 0; y < source.Height(); ++y) {
        const std::uint8_t* in = source.Row(y);
        std::uint8_t* out = target.Row(y);
        for (int i = 0; i < d; ++i) {
            std::array<Sum, 3> sum{kShrinkBias, kShrinkBias, kShrinkBias};
            const std::uint64_t total = CoverSpan(coverage, i, [&](int x, std::uint32_t cover) {
                const std::uint8_t* p = in + 3 * static_cast<std::ptrdiff_t>(x);
                for (int c = 0; c < 3; ++c) {
                    sum[static_cast<std::size_t>(c)] += static_cast<Sum>(p[c]) * cover;
                }
            });
            for (int c = 0; c < 3; ++c) {
                *out++ = ShrinkByte(sum[static_cast<std::size_t>(c)], total, coverage.factor);
            }
        }
    }
}

template <typename Sum>
void ShrinkVerticalWith(const Bitmap& source, Bitmap& target, const Coverage& coverage) {
    const std::size_t rowBytes = source.RowBytes();
    // One row of sums per colour byte, side by side; never a second picture.
    std::vector<Sum> sums(rowBytes);
    for (int i = 0; i < target.Height(); ++i) {
        std::fill(sums.begin(), sums.end(), static_cast<Sum>(kShrinkBias));
        const std::uint64_t total = CoverSpan(coverage, i, [&](int y, std::uint32_t cover) {
            const std::uint8_t* in = source.Row(y);
            for (std::size_t b = 0; b < rowBytes; ++b) {
                sums[b] += static_cast<Sum>(in[b]) * cover;
            }
        });
        std::uint8_t* out = target.Row(i);
        for (std::size_t b = 0; b < rowBytes; ++b) {
            out[b] = ShrinkByte(sums[b], total, coverage.factor);
        }
    }
}

void ShrinkHorizontal(const Bitmap& source, Bitmap& target) {
    const Coverage coverage = ShrinkCoverage(source.Width(), target.Width());
    if (coverage.wide) {
        ShrinkHorizontalWith<std::uint64_t>(source, target, coverage);
    } else {
        ShrinkHorizontalWith<std::uint32_t>(source, target, coverage);
    }
}

void ShrinkVertical(const Bitmap& source, Bitmap& target) {
    const Coverage coverage = ShrinkCoverage(source.Height(), target.Height());
    if (coverage.wide) {
        ShrinkVerticalWith<std::uint64_t>(source, target, coverage);
    } else {
        ShrinkVerticalWith<std::uint32_t>(source, target, coverage);
    }
}

}  // namespace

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
        weights[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(values[i] * kWeightOne + 0.5L);
    }
    return weights;
}

void SmoothStretch(Bitmap& picture, int width, int height) {
    if (picture.Empty()) {
        return;
    }
    if (width < 1 || height < 1) {
        throw ImagingError("SmoothStretch: 目標の大きさ " + std::to_string(width) + " × " +
                           std::to_string(height) + " は不正です（幅と高さは 1 以上）");
    }
    if (width != picture.Width()) {
        Bitmap temporary(width, picture.Height());
        if (width > picture.Width()) {
            EnlargeHorizontal(picture, temporary);
        } else {
            ShrinkHorizontal(picture, temporary);
        }
        picture = std::move(temporary);
    }
    if (height != picture.Height()) {
        Bitmap temporary(picture.Width(), height);
        if (height > picture.Height()) {
            EnlargeVertical(picture, temporary);
        } else {
            ShrinkVertical(picture, temporary);
        }
        picture = std::move(temporary);
    }
}

}  // namespace imaging
