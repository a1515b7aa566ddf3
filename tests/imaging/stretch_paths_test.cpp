// Every path SmoothStretch can take on this CPU (scalar, SSE4.1, AVX2; one thread or two) must
// give exactly the bytes of the plain path, on random pictures and sizes: enlarging, shrinking,
// both at once, pictures and targets one pixel wide or high, whole-number ratios, and shrinks up
// to and beyond 64 source pixels per new pixel.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "every_path.h"
#include "imaging/resample/cpu_dispatch.h"
#include "imaging/resample/smooth_stretch.h"
#include "imaging/resample/smooth_stretch_plain.h"
#include "samples/patterns.h"

namespace imaging {
namespace {

using imaging_tests::Path;

struct Case {
    int width, height, toWidth, toHeight;
};

// Random bytes, or stripes of 0 and 255 that drive the cubic sums below 0 and above 255 and
// the shrink sums to their largest.
Bitmap Picture(int width, int height, std::uint32_t seed) {
    if (seed % 3 != 0) {
        return samples::NoisePattern(width, height, seed);
    }
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (std::size_t b = 0; b < picture.RowBytes(); ++b) {
            picture.Row(y)[b] = ((b / 3 + static_cast<std::size_t>(y)) / 2) % 2 == 0 ? 255 : 0;
        }
    }
    return picture;
}

class StretchPathsTest : public ::testing::TestWithParam<Path> {
protected:
    void ExpectPlainBytes(const Case& c, std::uint32_t seed) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " -> " << c.toWidth << "x"
                                          << c.toHeight << " seed " << seed);
        const Bitmap source = Picture(c.width, c.height, seed);
        Bitmap plain = source;
        SmoothStretchPlain(plain, c.toWidth, c.toHeight);
        Bitmap fast = source;
        {
            const ImagingOverride path(GetParam().simd, GetParam().threads);
            SmoothStretch(fast, c.toWidth, c.toHeight);
        }
        ASSERT_EQ(fast.Width(), c.toWidth);
        ASSERT_EQ(fast.Height(), c.toHeight);
        ASSERT_TRUE(fast == plain) << "first differing byte at " << FirstDifference(fast, plain);
    }

    static std::string FirstDifference(const Bitmap& a, const Bitmap& b) {
        for (int y = 0; y < a.Height(); ++y) {
            for (std::size_t i = 0; i < a.RowBytes(); ++i) {
                if (a.Row(y)[i] != b.Row(y)[i]) {
                    return "row " + std::to_string(y) + " byte " + std::to_string(i) + ": " +
                           std::to_string(a.Row(y)[i]) + " instead of " + std::to_string(b.Row(y)[i]);
                }
            }
        }
        return "(none)";
    }
};

TEST_P(StretchPathsTest, RandomSizesInEveryDirection) {
    std::mt19937 random(20240611);
    auto side = [&](int most) { return std::uniform_int_distribution<int>(1, most)(random); };
    for (int n = 0; n < 120; ++n) {
        // Any mix of growing, shrinking and unchanged axes, down to a single pixel.
        const int width = side(70);
        const int height = side(70);
        const int kind = n % 4;
        const int toWidth = kind == 3 ? width : side(150);
        const int toHeight = kind == 2 ? height : side(150);
        if (toWidth == width && toHeight == height) {
            continue;
        }
        ExpectPlainBytes({width, height, toWidth, toHeight}, static_cast<std::uint32_t>(n + 1));
    }
}

TEST_P(StretchPathsTest, EdgesOfOnePixel) {
    const Case cases[] = {
        {1, 1, 9, 7},  {1, 9, 5, 9},  {9, 1, 9, 5},  {1, 9, 1, 4}, {9, 1, 4, 1},  {9, 7, 1, 1},
        {9, 7, 1, 12}, {9, 7, 12, 1}, {2, 2, 1, 1},  {1, 2, 1, 9}, {2, 1, 40, 1}, {40, 3, 1, 3},
        {3, 40, 3, 1}, {1, 40, 7, 1}, {40, 1, 1, 7}, {2, 3, 3, 2}, {5, 5, 4, 6},
    };
    std::uint32_t seed = 1;
    for (const Case& c : cases) {
        ExpectPlainBytes(c, seed++);
    }
}

TEST_P(StretchPathsTest, WholeNumberRatios) {
    const Case cases[] = {{64, 48, 32, 24}, {90, 60, 30, 20}, {128, 96, 16, 12}, {77, 35, 11, 7},
                          {64, 30, 32, 30}, {30, 64, 30, 16}, {66, 66, 33, 22}};
    std::uint32_t seed = 3;
    for (const Case& c : cases) {
        ExpectPlainBytes(c, seed++);
    }
}

TEST_P(StretchPathsTest, ShrinksUpToAndBeyond64PixelsPerPixel) {
    const Case cases[] = {
        {640, 4, 10, 4},   {4, 640, 4, 10},    {641, 3, 10, 2},   {3, 641, 2, 10},  // 64 and just beyond
        {650, 5, 10, 5},   {5, 650, 5, 10},    {6500, 2, 100, 1}, {2, 3000, 1, 9},  // 65, about 300
        {1300, 700, 3, 2}, {700, 1300, 9, 20}, {4001, 1, 1, 1},   {1, 4001, 1, 1},  // wide on both axes
    };
    std::uint32_t seed = 5;
    for (const Case& c : cases) {
        ExpectPlainBytes(c, seed++);
    }
}

TEST_P(StretchPathsTest, PicturesLargeEnoughForTwoThreads) {
    // More than 2^20 source and new pixels: the halves run on two threads where allowed.
    const Case cases[] = {{1200, 900, 333, 251},
                          {700, 500, 1500, 1001},
                          {1100, 1000, 1100, 301},
                          {1000, 1100, 257, 1100},
                          {1024, 1024, 512, 2048}};
    std::uint32_t seed = 7;
    for (const Case& c : cases) {
        ExpectPlainBytes(c, seed++);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, StretchPathsTest, ::testing::ValuesIn(imaging_tests::EveryPath()),
                         imaging_tests::PathName);

}  // namespace
}  // namespace imaging
