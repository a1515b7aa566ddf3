/*
 * Resizes a picture in up to two passes, each writing a temporary bitmap that then replaces the
 * picture. A growing axis blends four neighbouring samples with the weights from EnlargeTaps; a
 * shrinking axis lets CoverSpan walk the boundaries from ShrinkCoverage and adds up the covered
 * samples. That coverage table also decides whether the sums have 32 or 64 bits, and ShrinkByte
 * finishes them to match.
 */
#include "imaging/resample/smooth_stretch_plain.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "imaging/resample/smooth_stretch.h"
#include "imaging/resample/stretch_arithmetic.h"
#include "imaging/resample/stretch_tables.h"

namespace imaging {

namespace {

using namespace stretch;

// --- Enlarging ---------------------------------------------------------------------------------

void EnlargeHorizontal(const Bitmap& source, Bitmap& target) {
    // The taps depend on the column alone, so they are worked out once and shared by all rows.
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
                    *out++ = CubicByte(CubicSum(k.weight.data(), p[c], p[3 + c], p[6 + c], p[9 + c]));
                }
            } else {
                // Near an edge the outermost pixel stands in for the taps beyond it: with s = 2
                // and first = -1 the four columns are 0, 0, 1, 1. A source narrower than four
                // pixels always comes this way.
                std::array<const std::uint8_t*, 4> p{};
                for (int i = 0; i < 4; ++i) {
                    p[static_cast<std::size_t>(i)] =
                        in + 3 * static_cast<std::ptrdiff_t>(std::clamp(k.first + i, 0, s - 1));
                }
                for (int c = 0; c < 3; ++c) {
                    *out++ = CubicByte(CubicSum(k.weight.data(), p[0][c], p[1][c], p[2][c], p[3][c]));
                }
            }
        }
    }
}

// Colour channels need no separate handling here, because each new byte depends only on the bytes
// at the same offset in four source rows. The target must be as wide as the source, whose RowBytes
// bounds the loop.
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
            out[b] = CubicColumnByte(rows.data(), k.weight.data(), b);
        }
    }
}

// --- Shrinking ---------------------------------------------------------------------------------

// The output byte of a sum: bits 40...47 of sum x F; with 64-bit sums, sum / total coverage.
template <typename Sum>
std::uint8_t ShrinkByte(Sum sum, std::uint64_t total, std::uint32_t factor) {
    // The sum's type picks the formula, and the argument the other one needs goes unused: `total`
    // for 32-bit sums, `factor` for 64-bit ones.
    if constexpr (std::is_same_v<Sum, std::uint32_t>) {
        return BoxByte(sum, factor);
    } else {
        return WideByte(sum, total);
    }
}

// One new pixel i runs from boundary i to boundary i + 1: what is left of source pixel a, the
// whole pixels between, and the covered part of source pixel b. `add(index, coverage)` adds one
// source pixel (column or row) with its coverage; the covers add up to the returned total.
template <typename Add>
std::uint64_t CoverSpan(const Coverage& coverage, int i, Add add) {
    // Shrinking 3 pixels to 2 puts the boundaries at 0, 1.5 and 3. Pixel 0 has a = 0, fa = 0, b =
    // 1 and fb = half of kCoverOne, so it adds all of source 0 and half of source 1, a total of
    // 1.5 x kCoverOne. Pixel 1 adds the other half of source 1 and all of source 2. The steps
    // assume b > a, which holds because a shrink's boundaries lie more than one source pixel
    // apart.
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
    // The test also protects the last span: its end boundary is the source size, so b would be one
    // past the last column or row.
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
            // Starts from the bias rather than zero, as BoxSum does, so that both ways of summing
            // give the same byte.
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
        // The buffer is reused for every new row, so the previous row's sums must be wiped back to
        // the bias first.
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
    // Up to 64 source pixels per new one fit 32 bits: 64 x 255 x 2^18 = 4278190080, which leaves
    // room for the bias below 2^32. With 65 the sum could reach 4345036800 and wrap, hence the
    // 64-bit version.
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

void SmoothStretchPlain(Bitmap& picture, int width, int height) {
    if (picture.Empty()) {
        return;
    }
    CheckTargetSize(width, height);
    // From 100 x 50 to 200 x 25, this pass makes 200 x 50 and the next one 200 x 25. An axis that
    // keeps its size is skipped, so its samples are not touched.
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
        // Takes its width from the picture as the first pass left it, which gives both vertical
        // functions rows of equal length.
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
