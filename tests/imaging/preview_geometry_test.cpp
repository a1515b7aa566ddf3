/*
 * Runs a table of pictures through PreviewGeometry and checks the scaled size and top-left offset
 * that come back for the 267 x 200 preview area, with each row's shape, mode and flag chosen to
 * reach one rule or limit.
 */
#include "imaging/geometry/preview_geometry.h"

#include <gtest/gtest.h>

namespace imaging {
namespace {

TEST(PreviewGeometryTest, ScalesAndPlacesAsTheDesktopWould) {
    constexpr Size kScreen{1024, 768};
    const struct {
        const char* name;
        Size screen;
        DisplayMode mode;
        bool bmpSize;
        Size picture;
        // A small picture keeps its share of the screen: 512 of 1024 gives 133.5 of 267, rounded
        // to 134, and 384 of 768 gives 100 of 200.
        Size size;
        // Half of the space left over. The expected halves go to the even neighbour: (267 - 134) /
        // 2 = 66.5 becomes 66, but (267 - 100) / 2 = 83.5 becomes 84.
        Offset offset;
    } cases[] = {
        // clang-format off
        {"small landscape by the screen's proportion", kScreen, DisplayMode::Centre, false, {512, 384}, {134, 100}, {66, 50}},
        {"small portrait by the screen's proportion", kScreen, DisplayMode::Centre, false, {300, 600}, {78, 156}, {94, 22}},
        {"screen-sized (after gap fill)", kScreen, DisplayMode::Centre, false, {1024, 768}, {267, 200}, {0, 0}},
        {"stretch always fills", kScreen, DisplayMode::Stretch, false, {10, 3000}, {267, 200}, {0, 0}},
        {"stretch ignores bmpSize", kScreen, DisplayMode::Stretch, true, {512, 384}, {267, 200}, {0, 0}},
        {"large landscape, width filled", kScreen, DisplayMode::Centre, true, {1000, 500}, {267, 134}, {0, 33}},
        {"large portrait, height filled", kScreen, DisplayMode::Centre, true, {500, 1000}, {100, 200}, {84, 0}},
        {"large landscape too tall at full width", kScreen, DisplayMode::Tile, true, {1280, 1024}, {250, 200}, {8, 0}},
        {"larger than the screen counts as large", kScreen, DisplayMode::Centre, false, {2000, 500}, {267, 67}, {0, 66}},
        {"tiny picture keeps one pixel", {1920, 1080}, DisplayMode::Centre, false, {1, 1}, {1, 1}, {133, 100}},
        {"extreme shape keeps one pixel", kScreen, DisplayMode::Centre, true, {5000, 1}, {267, 1}, {0, 100}},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PreviewPlacement placement = PreviewGeometry(c.picture, c.screen, c.mode, c.bmpSize);
        EXPECT_EQ(placement.size, c.size);
        EXPECT_EQ(placement.offset, c.offset);
    }
}

}  // namespace
}  // namespace imaging
