/*
 * Checks the translations between the stored pair of tile and style numbers, the program's display
 * modes and the option values of several desktops. Tables of cases go one way and then the other,
 * because the mappings are not one to one: several pairs can end in the same option, and an option
 * reads back as one pair.
 */
#include "platform/desktop/wallpaper_styles.h"

#include <gtest/gtest.h>

namespace {

using platform::StylePair;

TEST(WallpaperStyles, StylePairsAndPictureOptions) {
    struct Case {
        StylePair written;
        const char* options;
    };
    // What the program writes for centre, tile, stretch and removal, and what other desktops use.
    const Case written[] = {
        {{0, 0}, "centered"}, {{1, 0}, "wallpaper"}, {{0, 2}, "stretched"}, {{1, 2}, "wallpaper"},
        {{0, 6}, "scaled"},   {{0, 10}, "zoom"},     {{0, 22}, "spanned"},  {{-1, -1}, "centered"},
    };
    // Tile 1 wins over the style number, so {1, 2} gives the same option as {1, 0}; {-1, -1} gives
    // centered, like {0, 0}.
    for (const Case& c : written) {
        SCOPED_TRACE(std::to_string(c.written.tileWallpaper) + "/" +
                     std::to_string(c.written.wallpaperStyle));
        EXPECT_EQ(std::string(platform::StyleForPair(c.written).gnomeOptions), c.options);
    }
    struct ReadCase {
        const char* options;
        int tile;
        int style;
    };
    const ReadCase readBack[] = {
        {"centered", 0, 0}, {"wallpaper", 1, 0}, {"stretched", 0, 2}, {"scaled", 0, 6},
        {"zoom", 0, 10},    {"spanned", 0, 22},  {"none", 0, 0},      {"something", -1, -1},
    };
    // The name wallpaper comes back as {1, 0}, none as the centred pair, and an unknown name as
    // {-1, -1}.
    for (const ReadCase& c : readBack) {
        SCOPED_TRACE(c.options);
        StylePair pair = platform::PairForGnomeOptions(c.options);
        EXPECT_EQ(pair.tileWallpaper, c.tile);
        EXPECT_EQ(pair.wallpaperStyle, c.style);
    }
}

TEST(WallpaperStyles, DisplayModesAndEachDesktopsOptionsReadBackAsTheirPair) {
    using imaging::DisplayMode;
    // What an apply writes for each choice (nothing chosen applies as stretch) and what selects it.
    const std::pair<DisplayMode, StylePair> modes[] = {
        {DisplayMode::Centre, {0, 0}}, {DisplayMode::Tile, {1, 0}}, {DisplayMode::Stretch, {0, 2}}};
    for (const auto& [mode, pair] : modes) {
        EXPECT_EQ(platform::PairForDisplayMode(mode), pair);
        EXPECT_EQ(platform::DisplayModeForPair(pair), mode);
        EXPECT_EQ(platform::DrawnDisplayMode(pair), mode);
    }
    // None does not survive a round trip: applying it writes {0, 2}, which reads back as Stretch,
    // while None is the answer for pairs such as {1, 2}.
    EXPECT_EQ(platform::PairForDisplayMode(DisplayMode::None), (StylePair{0, 2}));
    EXPECT_EQ(platform::DisplayModeForPair({1, 2}), DisplayMode::None);
    EXPECT_EQ(platform::DisplayModeForPair({0, 6}), DisplayMode::None);
    // Drawing still needs a mode for those pairs: {1, 2} is tiled despite its style number, and
    // {0, 6} is centred.
    EXPECT_EQ(platform::DrawnDisplayMode({1, 2}), DisplayMode::Tile);
    EXPECT_EQ(platform::DrawnDisplayMode({0, 6}), DisplayMode::Centre);

    // Every desktop's option for a style reads back as that style's pair.
    for (const platform::WallpaperStyle& style : platform::WallpaperStyles()) {
        SCOPED_TRACE(style.gnomeOptions);
        const bool nearest = style.pair.wallpaperStyle == 22;  // spanned has no option of its own there
        EXPECT_EQ(platform::PairForGnomeOptions(style.gnomeOptions), style.pair);
        EXPECT_EQ(platform::PairForXfceImageStyle(style.xfceImageStyle), style.pair);
        // The comparison with !nearest checks both ways: for style 22 the value must read back as
        // a different pair, for the others as the same.
        EXPECT_EQ(platform::PairForKdeFillMode(style.kdeFillMode) == style.pair, !nearest);
        EXPECT_EQ(platform::PairForPcmanfmMode(style.pcmanfmMode) == style.pair, !nearest);
        EXPECT_EQ(platform::PairForLxdeMode(style.lxdeMode), style.pair);
    }
    EXPECT_EQ(platform::PairForXfceImageStyle(0), (StylePair{0, 0})) << "no picture";
    // A number or name that the desktop's table lacks gives a value-initialised StylePair.
    EXPECT_EQ(platform::PairForXfceImageStyle(9), StylePair{});
    EXPECT_EQ(platform::PairForLxdeMode("color"), (StylePair{0, 0})) << "no picture";
    EXPECT_EQ(platform::PairForLxdeMode("zoom"), StylePair{}) << "pcmanfm-qt's name, not pcmanfm's";
    EXPECT_EQ(platform::PairForKdeFillMode(4), StylePair{}) << "tiled one way only selects no pair";
}

}  // namespace
