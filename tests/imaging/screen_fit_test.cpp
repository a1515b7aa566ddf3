/*
 * Checks the whole-pixel arithmetic that fits, crops, tiles and composes a picture on a screen.
 * The fit and crop tests are tables, and their odd margins depend on the rounding tested first,
 * where a half goes to the even neighbour. The tiling and composing tests compare pixels with the
 * ones they must have come from, using noise or pictures that carry coordinates where a shift has
 * to show. They also count calls of the callback, which tells whether an empty tile was met.
 */
#include "imaging/geometry/screen_fit.h"

#include <gtest/gtest.h>

#include "imaging/geometry/round_even.h"
#include "samples/patterns.h"

namespace imaging {
namespace {

constexpr Size kScreen{1024, 768};

// A picture whose every pixel tells where it came from.
Bitmap Positions(int width, int height) {
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The column is split over two bytes: x = 1029 gives red 5 and green 4. The row keeps
            // only its low byte: y = 300 gives blue 44.
            picture.SetPixel(x, y,
                             Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8),
                                 static_cast<std::uint8_t>(y)});
        }
    }
    return picture;
}

// Rounding halves up would give 111 for 110.5 and 1 for 0.5. The last case lies just under a half
// and goes to the nearest number as usual.
TEST(RoundEvenTest, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(RoundEven(111.5L), 112);
    EXPECT_EQ(RoundEven(110.5L), 110);
    EXPECT_EQ(RoundEven(0.5L), 0);
    EXPECT_EQ(RoundEven(-128.5L), -128);
    EXPECT_EQ(RoundEven(133.49999L), 133);
}

// Each offset is half the space left on its axis: a width of 801 leaves 223, and 111.5 goes to
// 112; 803 leaves 221, and 110.5 goes to 110. A scaled side never falls below one pixel: 1 x 5000
// at height 768 would be about 0.15 wide, yet keeps one column.
TEST(FitToScreenTest, FitsAsTheDesktopShowsIt) {
    const struct {
        const char* name;
        Size screen;
        // Decides only whether a picture smaller than the screen is enlarged; the larger ones in
        // the table shrink to the same size either way.
        bool bmpSize;
        Size picture;
        Size size;
        // May be negative: the square on the 768 x 1024 screen takes the full height, and (768 -
        // 1024) / 2 = -128 puts 128 columns beyond each side.
        Offset offset;
    } cases[] = {
        {"small kept and centred", kScreen, false, {800, 600}, {800, 600}, {112, 84}},
        {"odd margin rounds to even", kScreen, false, {801, 600}, {801, 600}, {112, 84}},
        {"odd margin rounds down to even", kScreen, false, {803, 600}, {803, 600}, {110, 84}},
        {"small enlarged with bmpSize", kScreen, true, {800, 600}, {1024, 768}, {0, 0}},
        {"wide, bmpSize off", kScreen, false, {2000, 1000}, {1024, 512}, {0, 128}},
        {"wide, bmpSize on", kScreen, true, {2000, 1000}, {1024, 512}, {0, 128}},
        {"square, bmpSize off", kScreen, false, {1000, 1000}, {768, 768}, {128, 0}},
        {"square, bmpSize on", kScreen, true, {1000, 1000}, {768, 768}, {128, 0}},
        {"portrait enlarged", kScreen, true, {600, 800}, {576, 768}, {224, 0}},
        {"square on a tall screen overflows", {768, 1024}, true, {500, 500}, {1024, 1024}, {-128, 0}},
        {"a thread of a picture keeps one column", kScreen, false, {1, 5000}, {1, 768}, {512, 0}},
        {"a line of a picture keeps one row", kScreen, false, {5000, 1}, {1024, 1}, {0, 384}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Fit fit = FitToScreen(c.picture, c.screen, c.bmpSize);
        EXPECT_EQ(fit.size, c.size);
        EXPECT_EQ(fit.offset, c.offset);
    }
}

// Centring cuts the same rounded margin from both sides, so the kept width can miss the screen's
// by one: 1027 - 2 x 2 = 1023 and 1029 - 2 x 2 = 1025. An excess of 1 has a margin of 0.5, which
// goes to 0, and nothing is cut.
TEST(CropToScreenTest, KeepsTheMiddleOrTheTopLeft) {
    const struct {
        const char* name;
        DisplayMode mode;
        Size picture;
        Size kept;
        Offset from;
    } cases[] = {
        {"centre, excess 6", DisplayMode::Centre, {1030, 700}, {1024, 700}, {3, 0}},
        {"centre, margin 1.5 goes to 2", DisplayMode::Centre, {1027, 700}, {1023, 700}, {2, 0}},
        {"centre, margin 2.5 goes to 2", DisplayMode::Centre, {1029, 700}, {1025, 700}, {2, 0}},
        {"centre, excess 1 keeps all", DisplayMode::Centre, {1025, 700}, {1025, 700}, {0, 0}},
        {"centre, both axes", DisplayMode::Centre, {1100, 800}, {1024, 768}, {38, 16}},
        {"tile keeps the top left", DisplayMode::Tile, {1100, 800}, {1024, 768}, {0, 0}},
        {"no mode chosen keeps the middle", DisplayMode::None, {1100, 800}, {1024, 768}, {38, 16}},
        {"stretch is untouched", DisplayMode::Stretch, {1100, 800}, {1100, 800}, {0, 0}},
        {"fits already", DisplayMode::Centre, {300, 200}, {300, 200}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap source = Positions(c.picture.width, c.picture.height);
        Bitmap picture = source;
        CropToScreen(picture, kScreen, c.mode);
        // The size has to be right before pixels are read, because the far corner sampled below is
        // computed from the expected size.
        ASSERT_EQ(picture.Width(), c.kept.width);
        ASSERT_EQ(picture.Height(), c.kept.height);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{c.kept.width - 1, c.kept.height - 1},
                                   std::pair{c.kept.width / 2, 7}}) {
            EXPECT_EQ(picture.Pixel(x, y), source.Pixel(c.from.x + x, c.from.y + y)) << x << "," << y;
        }
    }
}

TEST(TileBitmapTest, CoversFromTheTopLeftAndCutsAtTheEdges) {
    const Bitmap tile = samples::NoisePattern(100, 50, 3);
    // 267 columns take two whole tiles and 67 columns of a third; 200 rows take exactly four
    // tiles.
    Bitmap dest(267, 200);
    int reported = 0;
    TileBitmap(dest, tile, 267, 200, [&] { ++reported; });
    EXPECT_EQ(reported, 0);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 267; ++x) {
            ASSERT_EQ(dest.Pixel(x, y), tile.Pixel(x % 100, y % 50)) << x << "," << y;
        }
    }
}

// The report comes through the callback, once for the whole call, and the destination keeps its
// earlier pixels.
TEST(TileBitmapTest, EmptyTileReportsOnceAndDrawsNothing) {
    Bitmap dest = samples::NoisePattern(30, 20, 1);
    const Bitmap before = dest;
    int reported = 0;
    TileBitmap(dest, Bitmap{}, 30, 20, [&] { ++reported; });
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(dest, before);
    EXPECT_STREQ(kTileBitmapCaption, "TileBitmap");
    EXPECT_STREQ(kTileBitmapEmptyText, "入力側のビットマップが割り当てられていません");
}

TEST(ComposeOnBackgroundTest, PutsThePictureOnTheTiledBackground) {
    const Bitmap background = samples::NoisePattern(100, 50, 8);
    const Bitmap source = Positions(300, 200);
    Bitmap picture = source;
    int reported = 0;
    // This offset centres the picture: (1024 - 300) / 2 = 362 and (768 - 200) / 2 = 284. It covers
    // columns 362 to 661 and rows 284 to 483, and the last four probes lie on either side of its
    // left and right edges.
    ComposeOnBackground(picture, background, Offset{362, 284}, kScreen, [&] { ++reported; });
    ASSERT_EQ(picture.Width(), 1024);
    ASSERT_EQ(picture.Height(), 768);
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(picture.Pixel(0, 0), background.Pixel(0, 0));
    EXPECT_EQ(picture.Pixel(150, 60), background.Pixel(50, 10));
    // The tiles are counted from the screen's corner, not the picture's: 1023 % 100 = 23 and 767 %
    // 50 = 17.
    EXPECT_EQ(picture.Pixel(1023, 767), background.Pixel(23, 17));
    EXPECT_EQ(picture.Pixel(361, 284), background.Pixel(61, 34));
    EXPECT_EQ(picture.Pixel(362, 284), source.Pixel(0, 0));
    EXPECT_EQ(picture.Pixel(661, 483), source.Pixel(299, 199));
    EXPECT_EQ(picture.Pixel(662, 483), background.Pixel(62, 33));
}

TEST(ComposeOnBackgroundTest, ScreenSizedPictureNeverLooksAtTheBackground) {
    const Bitmap source = Positions(1024, 768);
    Bitmap picture = source;
    int reported = 0;
    // An empty background is reported as soon as it is tiled, so a count of 0 shows that no tiling
    // was tried.
    ComposeOnBackground(picture, Bitmap{}, Offset{0, 0}, kScreen, [&] { ++reported; });
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(picture, source);
}

TEST(ComposeOnBackgroundTest, EmptyBackgroundLeavesWhiteAndStillPlacesThePicture) {
    Bitmap picture = samples::Uniform(20, 10, Rgb{9, 9, 9});
    int reported = 0;
    ComposeOnBackground(picture, Bitmap{}, Offset{-5, 25}, Size{40, 30}, [&] { ++reported; });
    EXPECT_EQ(reported, 1);
    ASSERT_EQ(picture.Width(), 40);
    // With the offset -5, 25 the picture's columns 5 to 19 land on 0 to 14 and its rows 0 to 4 on
    // 25 to 29; the rest is cut off. Column 15 is therefore the first white one beside it.
    EXPECT_EQ(picture.Pixel(0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(picture.Pixel(0, 25), (Rgb{9, 9, 9}));
    EXPECT_EQ(picture.Pixel(14, 29), (Rgb{9, 9, 9}));
    EXPECT_EQ(picture.Pixel(15, 29), (Rgb{255, 255, 255}));
}

}  // namespace
}  // namespace imaging
