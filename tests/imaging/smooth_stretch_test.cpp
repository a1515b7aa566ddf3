/*
 * Checks the resizer mainly by working out its answer a second way and comparing bytes.
 * ReferenceLine resizes one line, from four weighted neighbours when enlarging and from the
 * covered area when shrinking; ReferenceStretch applies it to the rows and then to the columns.
 * Shrinks too strong for 32-bit sums are compared with a floating-point average instead, within a
 * tolerance. The remaining tests fix rules such as kept edges, the order of the passes and the
 * refusal of bad sizes.
 */
#include "imaging/resample/smooth_stretch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "imaging/imaging_error.h"
#include "samples/patterns.h"

namespace imaging {
namespace {

using samples::NoisePattern;
using samples::Uniform;

// One colour byte along one axis, resized by the fixed-point definition written out directly:
// every tap clamped, one output sample at a time, 32-bit sums. The library's passes (fast path,
// tables, rows of sums) must give exactly these bytes wherever a new pixel covers at most 64
// source pixels.
std::vector<int> ReferenceLine(const std::vector<int>& source, int d) {
    // The source must hold at least one sample, or the clamp below would have an upper bound under
    // its lower one; d must be at least 1.
    const int s = static_cast<int>(source.size());
    std::vector<int> out(static_cast<std::size_t>(d));
    auto at = [&](long long i) {
        return source[static_cast<std::size_t>(std::clamp<long long>(i, 0, s - 1))];
    };
    if (d > s) {
        for (int t = 0; t < d; ++t) {
            // Ties the first output to the first sample and the last to the last: for 5 samples
            // into 19, t = 18 gives 4 x 18 / 18 = 4. Here d exceeds s, so it is at least 2 and the
            // divisor is not zero.
            const long double p = static_cast<long double>((s - 1) * t) / (d - 1);
            // The four taps begin one sample before the whole part of p, so the position among
            // them is the fraction plus 1: p = 2.5 uses samples 1 to 4 at position 1.5.
            const auto i0 = static_cast<long long>(std::truncl(p)) - 1;
            const auto w = LagrangeWeights(p - std::truncl(p) + 1);
            const std::int32_t sum =
                (1 << 19) + w[0] * at(i0) + w[1] * at(i0 + 1) + w[2] * at(i0 + 2) + w[3] * at(i0 + 3);
            // The weights count in units of 1 / 2^20, and the 1 << 19 in the sum makes the shift
            // round to nearest. Negative weights can push the sum below 0 or above 255 x 2^20 =
            // 267386880, so both ends are limited first.
            out[static_cast<std::size_t>(t)] = sum < 0 ? 0 : sum > 267386880 ? 255 : sum >> 20;
        }
        return out;
    }
    // d / s in units of 1 / 2^22, rounded to nearest: 3 samples into 1 give 1398101.
    const auto factor =
        static_cast<std::uint32_t>(std::truncl(1.0L / (static_cast<long double>(s) / d) * 4194304.0L + 0.5L));
    // The left edge of output j, measured in source samples, as a whole part and a fraction in
    // units of 1 / 2^18. For 37 into 12, edge 1 lies at 3.0833: whole 3, fraction 21845.
    auto boundary = [&](int j, int& whole, std::uint32_t& fraction) {
        const long double b = static_cast<long double>(s * j) / d;
        whole = static_cast<int>(std::truncl(b));
        fraction = static_cast<std::uint32_t>(std::truncl((b - std::truncl(b)) * 262144.0L + 0.5L));
    };
    for (int i = 0; i < d; ++i) {
        int a = 0, b = 0;
        std::uint32_t fa = 0, fb = 0;
        boundary(i, a, fa);
        boundary(i + 1, b, fb);
        // Half a level of the sum, not of the average, so the bias left after dividing is d /
        // (2s). Sixty-four samples of 255 bring the sum to 4278321152, which still fits in 32
        // bits; a 65th would not.
        std::uint32_t sum = 1U << 17;
        // A sample cut by an edge is shared: the output on its left takes fa parts of it, this one
        // the rest of the 1 << 18. At the end of the line b equals s and fb is 0, so nothing
        // beyond the last sample is added.
        if ((1U << 18) - fa != 0) sum += static_cast<std::uint32_t>(at(a)) * ((1U << 18) - fa);
        for (int j = a + 1; j < b; ++j) sum += static_cast<std::uint32_t>(at(j)) << 18;
        if (fb != 0) sum += static_cast<std::uint32_t>(at(b)) * fb;
        // 18 fraction bits from the sum and 22 from the factor make the shift 40, and the product
        // needs 64 bits. Samples 10 and 11 halved: 5636096 x 2097152 / 2^40 = 10.75, cut to 10.
        out[static_cast<std::size_t>(i)] = static_cast<int>((std::uint64_t{sum} * factor) >> 40);
    }
    return out;
}

// The reference applied to a whole picture: every row, then every column.
Bitmap ReferenceStretch(const Bitmap& picture, int width, int height) {
    // Holds the result of the horizontal pass as bytes, so each pass rounds by itself. Carrying
    // more precision into the vertical pass would change the final bytes.
    Bitmap wide(width, picture.Height());
    for (int y = 0; y < picture.Height(); ++y) {
        for (int c = 0; c < 3; ++c) {
            std::vector<int> line;
            for (int x = 0; x < picture.Width(); ++x) line.push_back(picture.Row(y)[3 * x + c]);
            if (width != picture.Width()) line = ReferenceLine(line, width);
            for (int x = 0; x < width; ++x)
                wide.Row(y)[3 * x + c] = static_cast<std::uint8_t>(line[static_cast<std::size_t>(x)]);
        }
    }
    Bitmap result(width, height);
    for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 3; ++c) {
            std::vector<int> line;
            for (int y = 0; y < wide.Height(); ++y) line.push_back(wide.Row(y)[3 * x + c]);
            if (height != wide.Height()) line = ReferenceLine(line, height);
            for (int y = 0; y < height; ++y)
                result.Row(y)[3 * x + c] = static_cast<std::uint8_t>(line[static_cast<std::size_t>(y)]);
        }
    }
    return result;
}

// A one-row grey picture; resized to height 1, it puts only the horizontal pass to work.
Bitmap Row(std::initializer_list<std::uint8_t> grey) {
    Bitmap picture(static_cast<int>(grey.size()), 1);
    int x = 0;
    for (std::uint8_t value : grey) picture.SetPixel(x++, 0, Rgb{value, value, value});
    return picture;
}

TEST(SmoothStretchTest, LagrangeWeightsAreCutTowardZero) {
    using Weights = std::array<std::int32_t, 4>;
    // The exact outer weight is -1/16, or -65536; the expected one is a unit nearer zero, so the
    // four add up to 2 more than 1048576. A position of exactly 1 puts the whole weight on the
    // second tap.
    EXPECT_EQ(LagrangeWeights(1.5L), (Weights{-65535, 589824, 589824, -65535}));  // sum 1,048,578
    EXPECT_EQ(LagrangeWeights(1.0L), (Weights{0, 1048576, 0, 0}));
}

TEST(SmoothStretchTest, ShrinkAveragesWithQuarterBias) {
    // Halving: (a + b) / 2 + 1/4, cut to an integer.
    Bitmap halved = Row({10, 11, 10, 12});
    // The averages 10.5 and 11 become 10.75 and 11.25, so a half is cut down rather than rounded
    // up.
    SmoothStretch(halved, 2, 1);
    EXPECT_EQ(halved, Row({10, 11}));

    // The bias shrinks with the ratio: for three into one it is 1/6, and 85 + 1/6 is cut to 85.
    Bitmap third = Row({0, 0, 255});
    SmoothStretch(third, 1, 1);
    EXPECT_EQ(third, Row({85}));
}

TEST(SmoothStretchTest, MatchesTheFixedPointDefinitionByteForByte) {
    const Bitmap source = NoisePattern(37, 29, 7);
    // The sizes change one axis or both and mix enlarging with shrinking, so each kind of pass
    // also runs next to a skipped one. In 36 x 28 a new pixel covers barely more than one source
    // pixel.
    const struct {
        int width, height;
    } targets[] = {{37, 80}, {100, 29}, {90, 71}, {12, 9}, {36, 28},
                   {5, 60},  {80, 3},   {1, 1},   {2, 29}, {64, 1}};
    for (const auto& target : targets) {
        SCOPED_TRACE(::testing::Message() << target.width << " x " << target.height);
        Bitmap stretched = source;
        SmoothStretch(stretched, target.width, target.height);
        EXPECT_EQ(stretched, ReferenceStretch(source, target.width, target.height));
    }
    // Exactly 64 source pixels per new pixel still uses the 32-bit definition, on both axes.
    const Bitmap wide = NoisePattern(640, 130, 3);
    Bitmap shrunk = wide;
    SmoothStretch(shrunk, 10, 2);
    EXPECT_EQ(shrunk, ReferenceStretch(wide, 10, 2));
}

TEST(SmoothStretchTest, UniformColourSurvivesAnyResize) {
    // At 0 and 255 clamping could hide an error that goes outward; 1, 128 and 254 show a drift of
    // one either way.
    const Rgb colours[] = {{255, 255, 255}, {0, 0, 0}, {1, 128, 254}};
    const struct {
        int w, h, toW, toH;
    } cases[] = {
        {5, 4, 61, 47},      // enlarge
        {97, 89, 13, 11},    // shrink
        {40, 3, 7, 19},      // mixed
        {640, 2, 10, 2},     // 64 source pixels per new pixel
        {2000, 3, 7, 3},     // about 286 per pixel across
        {20000, 1, 267, 1},  // a panorama previewed
        {3, 6000, 3, 1},     // 6000 rows into one
        {1000, 700, 3, 2},   // wide sums on both axes
    };
    for (const auto& c : cases) {
        for (const Rgb colour : colours) {
            SCOPED_TRACE(::testing::Message()
                         << c.w << "x" << c.h << " -> " << c.toW << "x" << c.toH << " colour "
                         << int{colour.red} << "," << int{colour.green} << "," << int{colour.blue});
            Bitmap picture = Uniform(c.w, c.h, colour);
            SmoothStretch(picture, c.toW, c.toH);
            EXPECT_EQ(picture, Uniform(c.toW, c.toH, colour));
        }
    }
}

TEST(SmoothStretchTest, LargeShrinksStayWithinOneOfTheAreaAverage) {
    // Beyond 64 source pixels per new pixel: every byte within 1 of the exact average of the
    // source area it covers (boundary pixels weighed by the part covered).
    const struct {
        int w, h, toW, toH;
    } cases[] = {{20000, 2, 267, 2}, {1301, 2, 3, 2}, {2, 9001, 2, 47}, {6000, 1, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " -> " << c.toW << "x" << c.toH);
        const Bitmap source = NoisePattern(c.w, c.h, 11);
        Bitmap shrunk = source;
        SmoothStretch(shrunk, c.toW, c.toH);
        // Each case changes a single axis, so the lines of the other axis map to themselves and
        // only one pass rounds.
        const bool across = c.toW != c.w;
        const int s = across ? c.w : c.h;
        const int d = across ? c.toW : c.toH;
        for (int i = 0; i < d; ++i) {
            const double from = static_cast<double>(s) * i / d;
            const double to = static_cast<double>(s) * (i + 1) / d;
            for (int other = 0; other < (across ? c.h : c.w); ++other) {
                for (int b = 0; b < 3; ++b) {
                    double sum = 0;
                    // In 1301 into 3 the first edge is at 433.67, so pixel 433 counts 0.67 for
                    // output 0 and 0.33 for output 1. The test j < s stops the loop at the last
                    // pixel even if rounding puts the right edge slightly above s.
                    for (int j = static_cast<int>(from); j < s && j < to; ++j) {
                        const double cover = std::min<double>(j + 1, to) - std::max<double>(j, from);
                        sum += cover * (across ? source.Row(other)[3 * j + b] : source.Row(j)[3 * other + b]);
                    }
                    const int got = across ? shrunk.Row(other)[3 * i + b] : shrunk.Row(i)[3 * other + b];
                    ASSERT_NEAR(got, sum / (to - from), 1.0)
                        << "pixel " << i << " line " << other << " byte " << b;
                }
            }
        }
    }
}

// The first and last outputs fall exactly on source samples (6 x 22 / 22 = 6 across, 4 x 18 / 18 =
// 4 down), where one tap has the whole weight and the byte comes back unchanged.
TEST(SmoothStretchTest, EnlargeKeepsFirstAndLastColumnsAndRows) {
    const Bitmap source = NoisePattern(7, 5, 5);
    Bitmap across = source;
    SmoothStretch(across, 23, 5);
    Bitmap down = source;
    SmoothStretch(down, 7, 19);
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(across.Pixel(0, y), source.Pixel(0, y));
        EXPECT_EQ(across.Pixel(22, y), source.Pixel(6, y));
    }
    for (int x = 0; x < 7; ++x) {
        EXPECT_EQ(down.Pixel(x, 0), source.Pixel(x, 0));
        EXPECT_EQ(down.Pixel(x, 18), source.Pixel(x, 4));
    }
}

// With one source column each new position is 0 and each tap is clamped to that column.
TEST(SmoothStretchTest, OnePixelWideSourceRepeatsItsColumn) {
    const Bitmap source = NoisePattern(1, 6, 9);
    Bitmap wide = source;
    SmoothStretch(wide, 9, 6);
    for (int x = 0; x < 9; ++x) {
        for (int y = 0; y < 6; ++y) {
            ASSERT_EQ(wide.Pixel(x, y), source.Pixel(0, y)) << x << "," << y;
        }
    }
}

TEST(SmoothStretchTest, HorizontalPassRunsFirstAndEachAxisAlone) {
    const Bitmap source = NoisePattern(31, 17, 2);
    Bitmap both = source;
    SmoothStretch(both, 11, 40);

    Bitmap acrossThenDown = source;
    SmoothStretch(acrossThenDown, 11, 17);
    SmoothStretch(acrossThenDown, 11, 40);
    EXPECT_EQ(both, acrossThenDown);

    // Going down first rounds different intermediate values. The noise makes that visible; a
    // picture of one colour would come out the same in both orders.
    Bitmap downThenAcross = source;
    SmoothStretch(downThenAcross, 31, 40);
    SmoothStretch(downThenAcross, 11, 40);
    EXPECT_NE(both, downThenAcross);  // the order shows in the rounding

    // Changing one axis leaves each line of the other axis to itself.
    Bitmap rowOnly = source;
    SmoothStretch(rowOnly, 31, 9);
    for (int x = 0; x < 31; ++x) {
        // Each column resized as a picture of its own must equal the same column of the whole, so
        // neighbouring columns have no influence.
        Bitmap column(1, 17);
        for (int y = 0; y < 17; ++y) column.SetPixel(0, y, source.Pixel(x, y));
        SmoothStretch(column, 1, 9);
        for (int y = 0; y < 9; ++y) ASSERT_EQ(rowOnly.Pixel(x, y), column.Pixel(0, y));
    }
}

TEST(SmoothStretchTest, SameSizeAndEmptyPicturesAreLeftAlone) {
    const Bitmap source = NoisePattern(6, 4, 4);
    Bitmap same = source;
    SmoothStretch(same, 6, 4);
    EXPECT_EQ(same, source);

    // An empty picture stays empty instead of taking on the target size.
    Bitmap empty;
    SmoothStretch(empty, 10, 10);
    EXPECT_TRUE(empty.Empty());
}

TEST(SmoothStretchTest, TargetBelowOneIsRefusedAndThePictureKept) {
    const Bitmap source = NoisePattern(6, 4, 4);
    // Both sides are checked, even when the other one keeps its size, as in 6 x 0. The picture
    // must come through the exception unchanged.
    for (const auto& [w, h] : {std::pair{0, 4}, std::pair{6, 0}, std::pair{-3, 2}}) {
        Bitmap picture = source;
        EXPECT_THROW(SmoothStretch(picture, w, h), ImagingError);
        EXPECT_EQ(picture, source);
    }
}

}  // namespace
}  // namespace imaging
