/*
 * Checks the translation between the desktop's TileWallpaper and WallpaperStyle numbers and the
 * picture option words of GSettings, in both directions, and the parsing of colour text. All of it
 * is table driven and needs no session.
 */
#include "platform/gnome/background_values.h"

#include <gtest/gtest.h>

namespace {

using platform::StylePair;

TEST(BackgroundValues, StylePairsAndPictureOptions) {
    struct Case {
        StylePair written;
        const char* options;
    };
    // What the program writes for centre, tile, stretch and removal, and what other desktops use.
    const Case written[] = {
        {{0, 0}, "centered"}, {{1, 0}, "wallpaper"}, {{0, 2}, "stretched"}, {{1, 2}, "wallpaper"},
        {{0, 6}, "scaled"},   {{0, 10}, "zoom"},     {{0, 22}, "spanned"},  {{-1, -1}, "centered"},
    };
    for (const Case& c : written) {
        SCOPED_TRACE(std::to_string(c.written.tileWallpaper) + "/" +
                     std::to_string(c.written.wallpaperStyle));
        // Tiling wins over the style: {1, 2} gives "wallpaper" just as {1, 0} does. The unknown
        // pair {-1, -1} still gets a usable option, "centered".
        EXPECT_EQ(platform::PictureOptionsForPair(c.written), c.options);
    }
    struct ReadCase {
        const char* options;
        int tile;
        int style;
    };
    // Not a strict inverse of the table above: {1, 2} is written as "wallpaper" and reads back as
    // {1, 0}, and "none" reads as the centred pair. An unknown word gives -1 for both numbers.
    const ReadCase readBack[] = {
        {"centered", 0, 0}, {"wallpaper", 1, 0}, {"stretched", 0, 2}, {"scaled", 0, 6},
        {"zoom", 0, 10},    {"spanned", 0, 22},  {"none", 0, 0},      {"something", -1, -1},
    };
    for (const ReadCase& c : readBack) {
        SCOPED_TRACE(c.options);
        StylePair pair = platform::PairForPictureOptions(c.options);
        EXPECT_EQ(pair.tileWallpaper, c.tile);
        EXPECT_EQ(pair.wallpaperStyle, c.style);
    }
}

TEST(BackgroundValues, Colours) {
    struct Case {
        const char* text;
        std::optional<imaging::Rgb> colour;
    };
    // Three, six or twelve hex digits in either case. In "#F0a" each digit is doubled, giving ff,
    // 00, aa; "#ffff80000000" has four digits a channel, and ffff, 8000, 0000 become ff, 80, 00.
    const Case cases[] = {
        {"#023c88", imaging::Rgb{0x02, 0x3c, 0x88}},
        {"#F0a", imaging::Rgb{0xff, 0x00, 0xaa}},
        {"#ffff80000000", imaging::Rgb{0xff, 0x80, 0x00}},
        {"023c88", std::nullopt},
        {"#023c8", std::nullopt},
        {"#02zc88", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::ParseColour(c.text), c.colour);
    }
}

}  // namespace
