// The screens of several monitors against a reference worked out pixel by pixel: where the
// picture lies on each monitor (or on the bounding box of a spanned picture) is written into
// the table by hand, and the reference draws every pixel from those numbers alone.

#include "imaging/render/arrangement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "imaging/codecs/bmp_reader.h"
#include "imaging/codecs/bmp_writer.h"
#include "imaging/codecs/picture_loader.h"
#include "imaging/geometry/round_even.h"
#include "imaging/geometry/wallpaper_layout.h"
#include "imaging/imaging_error.h"
#include "imaging/resample/cpu_dispatch.h"
#include "imaging/resample/smooth_stretch.h"
#include "samples/jpeg_encoder.h"
#include "samples/patterns.h"
#include "samples/picture_encoders.h"
#include "support/temporary_folder.h"

namespace imaging {
namespace {

constexpr Rgb kDesktop{58, 110, 165};
constexpr Rgb kBetween{200, 0, 90};
constexpr Rgb kWhite{255, 255, 255};

// A landscape and a portrait monitor side by side, the portrait one starting 100 pixels higher
// and reaching lower: the bounding box is (0, -100) 1792 x 1024.
constexpr Rect kLandscape{Offset{0, 0}, Size{1024, 768}};
constexpr Rect kPortrait{Offset{1024, -100}, Size{768, 1024}};
// Three monitors: the portrait one level with the bottom of the first, a third under the first,
// and an empty corner under the portrait one: the bounding box is (0, -256) 1792 x 1792.
constexpr Rect kPortraitLevelBelow{Offset{1024, -256}, Size{768, 1024}};
constexpr Rect kUnder{Offset{0, 768}, Size{1024, 768}};
// A smaller monitor showing the top-left corner of the first (a cloned output of another mode).
constexpr Rect kClone{Offset{0, 0}, Size{800, 600}};

// Every pixel different from its neighbours, so that a shift by one shows.
Bitmap Pattern(Size size) {
    Bitmap picture(size.width, size.height);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            picture.SetPixel(x, y,
                             {static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 5 + x * 3),
                              static_cast<std::uint8_t>(x ^ y)});
        }
    }
    return picture;
}

// Where the converted picture lies on one screen (a monitor, or a spanned picture's bounding box).
struct Placement {
    Size size;   // the picture as converted: resized (image-size correction) or cut (gap fill)
    Offset cut;  // where the cut starts in the picture
    Offset at;   // its top-left corner on the screen (centre and gap fill)
};

enum class Arrangement { SamePicture, Spanned };

struct Case {
    const char* name;
    Size picture;
    Arrangement arrangement;
    std::vector<Rect> monitors;
    DisplayMode mode;
    bool bmpSize;
    bool gapFill;
    std::vector<Placement> expected;  // one per monitor, or one for the spanned bounding box
};

// clang-format off
const Case kCases[] = {
    {"centre, a smaller picture in the middle of each monitor", {600, 400}, Arrangement::SamePicture,
     {kLandscape, kPortrait}, DisplayMode::Centre, false, false,
     {{{600, 400}, {}, {212, 184}}, {{600, 400}, {}, {84, 312}}}},
    {"centre, a larger picture cut at each monitor's edges", {1500, 900}, Arrangement::SamePicture,
     {kLandscape, kPortrait}, DisplayMode::Centre, false, false,
     {{{1500, 900}, {}, {-238, -66}}, {{1500, 900}, {}, {-366, 62}}}},
    {"image-size correction, landscape picture: full width on both", {600, 400}, Arrangement::SamePicture,
     {kLandscape, kPortrait}, DisplayMode::Centre, true, false,
     {{{1024, 683}, {}, {0, 42}}, {{768, 512}, {}, {0, 256}}}},
    {"image-size correction, portrait picture: full height on both", {300, 500}, Arrangement::SamePicture,
     {kLandscape, kPortrait}, DisplayMode::Centre, true, false,
     {{{461, 768}, {}, {282, 0}}, {{614, 1024}, {}, {77, 0}}}},
    {"tile from each monitor's corner", {300, 500}, Arrangement::SamePicture,
     {kLandscape, kPortrait}, DisplayMode::Tile, false, false,
     {{{300, 500}, {}, {}}, {{300, 500}, {}, {}}}},
    {"tile of the picture fitted to each monitor", {600, 400}, Arrangement::SamePicture,
     {kLandscape, kPortrait}, DisplayMode::Tile, true, false,
     {{{1024, 683}, {}, {}}, {{768, 512}, {}, {}}}},
    {"stretch to each monitor", {600, 400}, Arrangement::SamePicture,
     {kLandscape, kPortrait}, DisplayMode::Stretch, false, false,
     {{{600, 400}, {}, {}}, {{600, 400}, {}, {}}}},
    {"gap fill cuts the middle to each monitor", {1500, 900}, Arrangement::SamePicture,
     {kLandscape, kPortrait}, DisplayMode::Centre, false, true,
     {{{1024, 768}, {238, 66}, {0, 0}}, {{768, 900}, {366, 0}, {0, 62}}}},
    {"gap fill in tile mode keeps the top-left part", {1500, 900}, Arrangement::SamePicture,
     {kLandscape, kPortrait}, DisplayMode::Tile, false, true,
     {{{1024, 768}, {0, 0}, {0, 0}}, {{768, 900}, {0, 0}, {0, 62}}}},
    {"gap fill around the picture fitted to each monitor", {600, 400}, Arrangement::SamePicture,
     {kLandscape, kPortrait}, DisplayMode::Centre, true, true,
     {{{1024, 683}, {}, {0, 42}}, {{768, 512}, {}, {0, 256}}}},
    {"three monitors, two of one size", {600, 400}, Arrangement::SamePicture,
     {kLandscape, kPortraitLevelBelow, kUnder}, DisplayMode::Centre, true, false,
     {{{1024, 683}, {}, {0, 42}}, {{768, 512}, {}, {0, 256}}, {{1024, 683}, {}, {0, 42}}}},
    {"a clone of another size over the first monitor", {600, 400}, Arrangement::SamePicture,
     {kLandscape, kClone}, DisplayMode::Centre, false, false,
     {{{600, 400}, {}, {212, 184}}, {{600, 400}, {}, {100, 100}}}},
    {"spanned, centre: the picture crosses from one monitor into the other", {600, 400}, Arrangement::Spanned,
     {kLandscape, kPortrait}, DisplayMode::Centre, false, false,
     {{{600, 400}, {}, {596, 312}}}},
    {"spanned, a larger picture cut at the box's edges", {2000, 1200}, Arrangement::Spanned,
     {kLandscape, kPortrait}, DisplayMode::Centre, false, false,
     {{{2000, 1200}, {}, {-104, -88}}}},
    {"spanned, image-size correction over the box", {600, 400}, Arrangement::Spanned,
     {kLandscape, kPortrait}, DisplayMode::Centre, true, false,
     {{{1536, 1024}, {}, {128, 0}}}},
    {"spanned, stretch over the box", {600, 400}, Arrangement::Spanned,
     {kLandscape, kPortrait}, DisplayMode::Stretch, false, false,
     {{{600, 400}, {}, {}}}},
    {"spanned, tiles run on from one monitor into the next", {300, 500}, Arrangement::Spanned,
     {kLandscape, kPortrait}, DisplayMode::Tile, false, false,
     {{{300, 500}, {}, {}}}},
    {"spanned, the gap fill's background runs on across the monitors", {600, 400}, Arrangement::Spanned,
     {kLandscape, kPortrait}, DisplayMode::Centre, false, true,
     {{{600, 400}, {}, {596, 312}}}},
    {"spanned over three monitors with an empty corner", {600, 400}, Arrangement::Spanned,
     {kLandscape, kPortraitLevelBelow, kUnder}, DisplayMode::Centre, true, false,
     {{{1792, 1195}, {}, {0, 298}}}},
};
// clang-format on

Bitmap Cut(const Bitmap& picture, Offset origin, Size size) {
    Bitmap cut(size.width, size.height);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) cut.SetPixel(x, y, picture.Pixel(origin.x + x, origin.y + y));
    }
    return cut;
}

// What the desktop shows on a screen of `screen`'s size, from the table's numbers alone.
Bitmap Reference(const Bitmap& picture, const Case& row, Size screen, const Placement& placement,
                 const Bitmap& background) {
    const Bitmap shown = row.bmpSize ? SmoothStretched(picture, placement.size.width, placement.size.height)
                                     : Cut(picture, placement.cut, placement.size);
    const bool smaller = shown.Width() < screen.width || shown.Height() < screen.height;
    const Bitmap stretched =
        row.mode == DisplayMode::Stretch ? SmoothStretched(shown, screen.width, screen.height) : Bitmap{};
    Bitmap expected(screen.width, screen.height);
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const int u = x - placement.at.x;
            const int v = y - placement.at.y;
            const bool inside = u >= 0 && v >= 0 && u < shown.Width() && v < shown.Height();
            Rgb colour;
            if (row.gapFill) {  // a picture of the screen's size: every mode shows it as it is
                colour = inside    ? shown.Pixel(u, v)
                         : smaller ? background.Pixel(x % background.Width(), y % background.Height())
                                   : kWhite;
            } else if (row.mode == DisplayMode::Tile) {
                colour = shown.Pixel(x % shown.Width(), y % shown.Height());
            } else if (row.mode == DisplayMode::Stretch) {
                colour = stretched.Pixel(x, y);
            } else {
                colour = inside ? shown.Pixel(u, v) : kDesktop;
            }
            expected.SetPixel(x, y, colour);
        }
    }
    return expected;
}

Rect Box(const std::vector<Rect>& monitors) {
    Rect box = monitors.front();
    for (const Rect& m : monitors) {
        const int right = std::max(box.origin.x + box.size.width, m.origin.x + m.size.width);
        const int bottom = std::max(box.origin.y + box.size.height, m.origin.y + m.size.height);
        box.origin = Offset{std::min(box.origin.x, m.origin.x), std::min(box.origin.y, m.origin.y)};
        box.size = Size{right - box.origin.x, bottom - box.origin.y};
    }
    return box;
}

// The reference screens of every monitor of the row.
std::vector<Bitmap> ReferenceScreens(const Bitmap& picture, const Case& row, const Bitmap& background) {
    std::vector<Bitmap> screens;
    if (row.arrangement == Arrangement::SamePicture) {
        for (std::size_t i = 0; i < row.monitors.size(); ++i) {
            screens.push_back(Reference(picture, row, row.monitors[i].size, row.expected[i], background));
        }
        return screens;
    }
    const Rect box = Box(row.monitors);
    const Bitmap whole = Reference(picture, row, box.size, row.expected[0], background);
    for (const Rect& m : row.monitors) {
        screens.push_back(Cut(whole, Offset{m.origin.x - box.origin.x, m.origin.y - box.origin.y}, m.size));
    }
    return screens;
}

// The composed picture from the reference screens: at each pixel of the box the last monitor
// that covers it, `kBetween` where none does.
Bitmap ReferenceComposed(const std::vector<Rect>& monitors, const std::vector<Bitmap>& screens) {
    const Rect box = Box(monitors);
    Bitmap composed(box.size.width, box.size.height);
    for (int y = 0; y < box.size.height; ++y) {
        for (int x = 0; x < box.size.width; ++x) {
            Rgb colour = kBetween;
            for (std::size_t i = 0; i < monitors.size(); ++i) {
                const int u = x + box.origin.x - monitors[i].origin.x;
                const int v = y + box.origin.y - monitors[i].origin.y;
                if (u >= 0 && v >= 0 && u < monitors[i].size.width && v < monitors[i].size.height) {
                    colour = screens[i].Pixel(u, v);
                }
            }
            composed.SetPixel(x, y, colour);
        }
    }
    return composed;
}

std::vector<Size> SizesOf(const std::vector<Rect>& monitors) {
    std::vector<Size> sizes;
    for (const Rect& m : monitors) sizes.push_back(m.size);
    return sizes;
}

TEST(ArrangementTest, EachMonitorShowsWhatTheHandWorkedLayoutSays) {
    const Bitmap background = samples::NoisePattern(7, 5, 6);
    for (const Case& row : kCases) {
        SCOPED_TRACE(row.name);
        const Bitmap picture = Pattern(row.picture);
        RenderSettings settings;
        settings.screen = Size{1, 1};  // not used: each monitor has its own size
        settings.mode = row.mode;
        settings.bmpSize = row.bmpSize;
        settings.gapFill = row.gapFill;
        settings.background = &background;

        const std::vector<Bitmap> expected = ReferenceScreens(picture, row, background);
        const std::vector<Bitmap> screens =
            row.arrangement == Arrangement::SamePicture
                ? SamePictureScreens(picture, settings, SizesOf(row.monitors), kDesktop)
                : SpannedScreens(picture, settings, row.monitors, kDesktop);
        ASSERT_EQ(screens.size(), row.monitors.size());
        for (std::size_t i = 0; i < screens.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "monitor " << i);
            EXPECT_TRUE(screens[i] == expected[i]);
        }

        const Bitmap composed = ComposeScreens(row.monitors, screens, kBetween);
        EXPECT_TRUE(composed == ReferenceComposed(row.monitors, expected));
        const Bitmap direct = row.arrangement == Arrangement::SamePicture
                                  ? SamePictureComposed(picture, settings, row.monitors, kDesktop, kBetween)
                                  : SpannedComposed(picture, settings, row.monitors, kDesktop, kBetween);
        EXPECT_TRUE(direct == composed);
    }
}

// With one monitor, its screen is what the desktop shows today: the file an apply hands over (the
// converted file, or a BMP itself) laid out at the monitor's size.
TEST(ArrangementTest, OneMonitorShowsTodaysWallpaperLaidOut) {
    const testsupport::TemporaryFolder folder;
    const std::string jpeg = folder.File("photo.jpg");
    const std::vector<std::uint8_t> bytes = samples::EncodeJpeg(samples::PhotoPattern(301, 203, 8));
    std::ofstream(jpeg, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::string bmp = folder.File("small.bmp");
    WriteBmpFile(samples::PhotoPattern(41, 23, 2), bmp);
    const std::string converted = folder.File("Kelvane.bmp");
    const Bitmap background = samples::NoisePattern(7, 5, 6);
    const Size monitors[] = {{120, 90}, {90, 120}, {40, 30}};
    for (const std::string& source : {jpeg, bmp}) {
        const Bitmap decoded = LoadPicture(source);
        for (const Size monitor : monitors) {
            for (const DisplayMode mode :
                 {DisplayMode::Centre, DisplayMode::Tile, DisplayMode::Stretch, DisplayMode::None}) {
                for (const bool gapFill : {false, true}) {
                    for (const bool bmpSize : {false, true}) {
                        SCOPED_TRACE(::testing::Message()
                                     << source << " " << monitor.width << " x " << monitor.height << " mode "
                                     << static_cast<int>(mode) << " gap fill " << gapFill << " bmpSize "
                                     << bmpSize);
                        const RenderSettings settings{monitor, mode, bmpSize, gapFill, &background, {}};
                        std::filesystem::remove(converted);
                        const WallpaperRender render = RenderWallpaper(source, converted, settings);
                        const Bitmap today =
                            LayOutOnMonitor(ReadBmpFile(render.target), mode, monitor, kDesktop);
                        EXPECT_TRUE(MonitorScreen(decoded, settings, monitor, kDesktop) == today);
                        const std::vector<Bitmap> one =
                            SamePictureScreens(decoded, settings, {monitor}, kDesktop);
                        ASSERT_EQ(one.size(), 1U);
                        EXPECT_TRUE(one[0] == today);
                    }
                }
            }
        }
    }
}

// From a file not decoded before, the decoded picture and the screens are those of LoadPicture and
// SamePictureScreens, whether the monitors are laid out while the picture decodes (a JPEG that
// needs no turning, image-size correction alone) or after; a damaged file is reported as such.
TEST(ArrangementTest, LaidOutWhileDecodingGivesTheSameScreens) {
    const testsupport::TemporaryFolder folder;
    const Bitmap photo = samples::PhotoPattern(1200, 700, 3);
    const std::vector<std::uint8_t> jpeg = samples::EncodeJpeg(photo);
    const auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(folder.File(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return folder.File(name);
    };
    const std::string plain = write("photo.jpg", jpeg);
    const std::string turned = write("turned.jpg", samples::WithJpegOrientation(jpeg, 6));
    const std::string bmp = folder.File("photo.bmp");
    WriteBmpFile(photo, bmp);
    const Bitmap background = samples::NoisePattern(7, 5, 6);
    const std::vector<Size> monitors{{400, 300}, {300, 400}, {400, 300}, {900, 200}};
    for (const int threads : {1, 2}) {
        const ImagingOverride force(DetectedSimdPath(), threads);
        for (const std::string& source : {plain, turned, bmp}) {
            for (const bool gapFill : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << source << ", " << threads << " threads, gap fill " << gapFill);
                const RenderSettings settings{Size{}, DisplayMode::Centre, true, gapFill, &background, {}};
                const DecodedScreens made = LoadSamePictureScreens(source, settings, monitors, kDesktop);
                const Bitmap decoded = LoadPicture(source);
                EXPECT_TRUE(made.decoded == decoded);
                const std::vector<Bitmap> expected =
                    SamePictureScreens(decoded, settings, monitors, kDesktop);
                ASSERT_EQ(made.screens.size(), expected.size());
                for (std::size_t i = 0; i < expected.size(); ++i)
                    EXPECT_TRUE(made.screens[i] == expected[i]) << i;
            }
        }
        const std::string cut =
            write("cut.jpg", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2));
        const RenderSettings settings{Size{}, DisplayMode::Centre, true, false, nullptr, {}};
        try {
            LoadSamePictureScreens(cut, settings, monitors, kDesktop);
            ADD_FAILURE() << "a cut file gave screens";
        } catch (const ImagingError& error) {
            EXPECT_EQ(error.File(), cut);
        }
    }
}

// Laid out in parallel or one after another, the screens are the same; an empty background's
// report reaches the caller once, on its own thread, however many monitors there are.
TEST(ArrangementTest, ParallelScreensAreTheSameAndReportAnEmptyTileOnceOnTheCallersThread) {
    const Bitmap picture = Pattern(Size{300, 200});
    const Bitmap empty;
    int reports = 0;
    std::thread::id reportedOn;
    RenderSettings settings{Size{}, DisplayMode::Centre, true, true, &empty, [&] {
                                ++reports;
                                reportedOn = std::this_thread::get_id();
                            }};
    const std::vector<Size> sizes{{400, 300}, {300, 400}, {400, 300}, {500, 200}};
    std::vector<Bitmap> oneThread;
    {
        const ImagingOverride single(DetectedSimdPath(), 1);
        oneThread = SamePictureScreens(picture, settings, sizes, kDesktop);
    }
    EXPECT_EQ(reports, 1);
    const ImagingOverride two(DetectedSimdPath(), 2);
    const std::vector<Bitmap> parallel = SamePictureScreens(picture, settings, sizes, kDesktop);
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(reportedOn, std::this_thread::get_id());
    ASSERT_EQ(parallel.size(), sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_TRUE(parallel[i] == oneThread[i]) << i;
        EXPECT_TRUE(parallel[i] == MonitorScreen(picture, settings, sizes[i], kDesktop)) << i;
    }
    EXPECT_EQ(reports, 6);  // once more for each MonitorScreen
    SamePictureComposed(picture, settings, {kLandscape, kPortrait, kUnder}, kDesktop, kBetween);
    EXPECT_EQ(reports, 7);
}

// The preview: the bounding box (0, -100) 1792 x 1024 fills the width of the 267 x 200 area,
// 267 x 153 at y 24 (the odd 47 pixels left over split with the tie to the even 24); each edge is
// scaled by 267 / 1792 and rounded, so that the two monitors meet at x 153 without a gap.
TEST(ArrangementTest, PreviewShowsEachMonitorInItsPlaceAndProportion) {
    const Rgb red{200, 30, 30};
    const Rgb green{30, 200, 30};
    const Rgb surround{1, 2, 3};
    const std::vector<Bitmap> screens{samples::Uniform(1024, 768, red), samples::Uniform(768, 1024, green)};
    const Bitmap preview = ArrangementPreview({kLandscape, kPortrait}, screens, surround);
    ASSERT_EQ(preview.Width(), kPreviewWidth);
    ASSERT_EQ(preview.Height(), kPreviewHeight);
    // The landscape monitor: x 0 ... 152, y 24 + 100 * 153 / 1024 = 39 ... 24 + 868 * 153 / 1024 = 153.
    // The portrait monitor: x 153 ... 266, y 24 ... 176.
    for (int y = 0; y < kPreviewHeight; ++y) {
        for (int x = 0; x < kPreviewWidth; ++x) {
            const Rgb expected = x < 153 && y >= 39 && y < 154    ? red
                                 : x >= 153 && y >= 24 && y < 177 ? green
                                                                  : surround;
            ASSERT_EQ(preview.Pixel(x, y), expected) << x << ", " << y;
        }
    }
    // A tall arrangement fills the height instead, centred across.
    const Bitmap tall = ArrangementPreview({kPortrait}, {screens[1]}, surround);
    EXPECT_EQ(tall.Pixel(HalfOf(267 - 150) - 1, 100), surround);  // 768 * 200 / 1024 = 150 wide
    EXPECT_EQ(tall.Pixel(HalfOf(267 - 150), 0), green);
    EXPECT_EQ(tall.Pixel(HalfOf(267 - 150) + 149, 199), green);
    EXPECT_EQ(tall.Pixel(HalfOf(267 - 150) + 150, 100), surround);
    EXPECT_THROW(ArrangementPreview({kLandscape}, {screens[1]}, surround), std::invalid_argument);
}

}  // namespace
}  // namespace imaging
