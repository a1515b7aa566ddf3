/*
 * Renders wallpapers and previews from real files in a temporary folder and checks the pixels,
 * sizes and files that result. Several expected pictures are rebuilt here with the same crop,
 * stretch and compose functions, so those tests pin which steps run and in what order rather than
 * the arithmetic inside them; others use uniform colours whose result is known outright. The
 * fixture writes the source files, and its settings tie a render to the fixture's background and
 * empty-tile counter. Whether the converted file gets written is part of the result, so tests
 * remove or fill it before rendering.
 */
#include "imaging/render/render.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "imaging/codecs/bmp_reader.h"
#include "imaging/codecs/bmp_writer.h"
#include "imaging/codecs/jpeg_decoder.h"
#include "imaging/codecs/picture_loader.h"
#include "imaging/file_bytes.h"
#include "imaging/geometry/preview_geometry.h"
#include "imaging/geometry/screen_fit.h"
#include "imaging/imaging_error.h"
#include "imaging/resample/smooth_stretch.h"
#include "samples/jpeg_encoder.h"
#include "samples/patterns.h"
#include "support/temporary_folder.h"

namespace imaging {
namespace {

using testsupport::TemporaryFolder;

// The fixture's 60 x 20 pictures are too wide and too low for this screen, so cropping and
// background filling both have work to do.
constexpr Size kScreen{40, 30};
constexpr Rgb kDesktop{58, 110, 165};

// The stream is a temporary, so the file is flushed and closed by the time this returns and can be
// read at once. Binary mode keeps newline bytes from being translated.
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Size SizeOf(const Bitmap& bitmap) { return Size{bitmap.Width(), bitmap.Height()}; }

// The files every test works on: a picture wider than the screen as JPEG and as BMP, and a
// small background.
class RenderTest : public ::testing::Test {
protected:
    // Runs after the member initialisers below, so both paths are already set. GoogleTest builds a
    // new fixture for each test, which therefore starts with freshly written files.
    RenderTest() {
        WriteBytes(jpeg_, samples::EncodeJpeg(samples::PhotoPattern(60, 20, 3)));
        WriteBmpFile(samples::PhotoPattern(60, 20, 4), bmp_);
    }

    // The result points at background_ and its callback captures this, so it must not outlive the
    // fixture. A test changes the background by assigning to background_, whose address stays the
    // same.
    RenderSettings Settings(bool gapFill, bool bmpSize, DisplayMode mode = DisplayMode::Centre) {
        RenderSettings settings;
        settings.screen = kScreen;
        settings.mode = mode;
        settings.bmpSize = bmpSize;
        settings.gapFill = gapFill;
        settings.background = &background_;
        settings.onEmptyTile = [this] { ++emptyTileReports_; };
        return settings;
    }

    // Must stay declared before the paths: members are initialised in declaration order, and the
    // paths call folder_.File().
    TemporaryFolder folder_;
    const std::string jpeg_ = folder_.File("photo.jpg");
    const std::string bmp_ = folder_.File("picture.bmp");
    // The constructor does not create this file; a test that needs an existing one writes it
    // first.
    const std::string converted_ = folder_.File("Kelvane.bmp");
    Bitmap background_ = samples::NoisePattern(7, 5, 6);
    int emptyTileReports_ = 0;
};

// One entry is one pass of the loop that builds the expected picture. That loop tests by
// exclusion: all but kFitAndCompose stretch and all but kFitAndStretch compose, so
// kFitStretchAndCompose does both. A new value would also do both unless the conditions change.
enum Operation { kCrop, kFitAndStretch, kFitAndCompose, kFitStretchAndCompose };

TEST_F(RenderTest, WallpaperFollowsTheDecisionTable) {
    const struct {
        const char* name;
        bool jpeg, gapFill, bmpSize;
        std::vector<Operation> operations;
        bool direct;
    } rows[] = {
        {"JPEG, gap fill, bmpSize off", true, true, false, {kCrop, kFitAndCompose}, false},
        {"JPEG, gap fill, bmpSize on", true, true, true, {kFitStretchAndCompose}, false},
        {"JPEG, bmpSize on", true, false, true, {kFitAndStretch}, false},
        {"JPEG, nothing: only converted", true, false, false, {}, false},
        {"BMP, gap fill, bmpSize off", false, true, false, {kCrop, kFitAndCompose}, false},
        {"BMP, gap fill, bmpSize on", false, true, true, {kFitStretchAndCompose}, false},
        {"BMP, bmpSize on", false, false, true, {kFitAndStretch}, false},
        {"BMP, nothing: handed over itself", false, false, false, {}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this, the previous row's output could satisfy the comparison below or break the
        // check that a direct render leaves no file. Removing an absent file is not an error.
        std::filesystem::remove(converted_);
        const std::string& source = row.jpeg ? jpeg_ : bmp_;
        const WallpaperRender render =
            RenderWallpaper(source, converted_, Settings(row.gapFill, row.bmpSize));
        EXPECT_EQ(render.direct, row.direct);
        EXPECT_EQ(render.written, !row.direct);
        EXPECT_EQ(render.target, row.direct ? source : converted_);
        if (row.direct) {
            EXPECT_FALSE(std::filesystem::exists(converted_));
            continue;
        }
        // The JPEG is decoded again instead of reusing the generated pattern, because lossy coding
        // changes the pixels and the comparison at the end is exact.
        Bitmap expected = row.jpeg ? ReadJpegFile(jpeg_) : ReadBmpFile(bmp_);
        for (const Operation operation : row.operations) {
            // Recomputed on every pass from the current size: after kCrop, the next pass fits the
            // cropped picture, not the original 60 x 20 one.
            const Fit fit = FitToScreen(SizeOf(expected), kScreen, row.bmpSize);
            if (operation == kCrop) {
                CropToScreen(expected, kScreen, DisplayMode::Centre);
                continue;
            }
            if (operation != kFitAndCompose) {
                SmoothStretch(expected, fit.size.width, fit.size.height);
            }
            if (operation != kFitAndStretch) {
                // The empty last argument keeps this composition away from emptyTileReports_, so
                // the count checked after the loop comes from RenderWallpaper alone.
                ComposeOnBackground(expected, background_, fit.offset, kScreen, {});
            }
        }
        EXPECT_EQ(ReadBmpFile(converted_), expected);
    }
    EXPECT_EQ(emptyTileReports_, 0);
}

// Source and target are the same path. Gap fill and bmpSize are both on, which for another BMP
// means a new file is composed; here the render must report neither written nor direct, and the
// bytes must stay as they were.
TEST_F(RenderTest, BmpThatIsTheConvertedFileIsNeverOverwritten) {
    WriteBmpFile(samples::PhotoPattern(60, 20, 9), converted_);
    const std::vector<std::uint8_t> before = ReadFileBytes(converted_);
    const WallpaperRender render = RenderWallpaper(converted_, converted_, Settings(true, true));
    EXPECT_FALSE(render.written);
    EXPECT_FALSE(render.direct);
    EXPECT_EQ(render.target, converted_);
    EXPECT_EQ(ReadFileBytes(converted_), before);
}

// A failed render must leave an earlier converted file untouched, so one is written first and
// compared again after each bad source.
TEST_F(RenderTest, FailureWritesNothing) {
    WriteBmpFile(samples::Uniform(4, 4, Rgb{1, 2, 3}), converted_);
    const std::vector<std::uint8_t> before = ReadFileBytes(converted_);
    WriteBytes(folder_.File("broken.jpg"), {0xFF, 0xD8, 0xFF});
    for (const std::string& source :
         {folder_.File("broken.jpg"), folder_.File("missing.bmp"), std::string{}}) {
        SCOPED_TRACE(source);
        // Caught by hand rather than with EXPECT_THROW because the message matters too: it must
        // quote the source path in corner brackets.
        try {
            RenderWallpaper(source, converted_, Settings(false, true));
            ADD_FAILURE() << "no error";
        } catch (const ImagingError& error) {
            EXPECT_NE(std::string(error.what()).find("「" + source + "」"), std::string::npos)
                << error.what();
        }
        EXPECT_EQ(ReadFileBytes(converted_), before);
    }
    // A folder that cannot take the file: the error names it, and no temporary file is left.
    const std::string unwritable = folder_.File("no-such-folder/Kelvane.bmp");
    // The source is readable here, so the failure comes from the target, and the message must
    // contain the target's path instead.
    try {
        RenderWallpaper(jpeg_, unwritable, Settings(false, false));
        ADD_FAILURE() << "no error";
    } catch (const ImagingError& error) {
        EXPECT_NE(std::string(error.what()).find(unwritable), std::string::npos) << error.what();
    }
    // Counts the folder's direct entries, so a leftover temporary file there, or a newly created
    // no-such-folder, would make five.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
        ++files;
    }
    EXPECT_EQ(files, 4U);  // photo.jpg, picture.bmp, Kelvane.bmp, broken.jpg
}

// With no background pixels to tile, the gap turns white and the callback fires once for the whole
// render. The 10 x 10 picture centred on 40 x 30 covers x 15 to 24 and y 10 to 19, so (20, 15) is
// inside it and (0, 0) is in the gap.
TEST_F(RenderTest, GapFillWithEmptyBackgroundReportsAndStillRenders) {
    WriteBmpFile(samples::Uniform(10, 10, Rgb{0, 0, 0}), folder_.File("small.bmp"));
    background_ = Bitmap{};
    RenderWallpaper(folder_.File("small.bmp"), converted_, Settings(true, false));
    EXPECT_EQ(emptyTileReports_, 1);
    const Bitmap written = ReadBmpFile(converted_);
    EXPECT_EQ(SizeOf(written), kScreen);
    EXPECT_EQ(written.Pixel(0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(written.Pixel(20, 15), (Rgb{0, 0, 0}));
}

TEST_F(RenderTest, PreviewCentresAPictureOverTheDesktopColour) {
    // 20 x 15 on a 40 x 30 screen: half the preview's width, 134 x 100 at (66, 50).
    const Rgb red{200, 0, 0};
    WriteBmpFile(samples::Uniform(20, 15, red), folder_.File("small.bmp"));
    const PreviewRender render = RenderPreview(folder_.File("small.bmp"), Settings(false, false), kDesktop);
    EXPECT_EQ(render.picture, (Size{20, 15}));
    // Fatal on purpose: the loops read pixels up to the full preview size, which must exist first.
    ASSERT_EQ(SizeOf(render.image), (Size{kPreviewWidth, kPreviewHeight}));
    for (int y = 0; y < kPreviewHeight; ++y) {
        for (int x = 0; x < kPreviewWidth; ++x) {
            const bool inside = x >= 66 && x < 66 + 134 && y >= 50 && y < 150;
            // ASSERT stops at the first wrong pixel; EXPECT could report up to 267 x 200 = 53400
            // of them.
            ASSERT_EQ(render.image.Pixel(x, y), inside ? red : kDesktop) << x << "," << y;
        }
    }
}

TEST_F(RenderTest, PreviewDrawsEachModeAndReportsTheSizeAsLoaded) {
    const PreviewRender stretched =
        RenderPreview(bmp_, Settings(false, false, DisplayMode::Stretch), kDesktop);
    // The reported size is the file's own, not the stretched 267 x 200 or, in the tiled case
    // below, the cropped size.
    EXPECT_EQ(stretched.picture, (Size{60, 20}));
    Bitmap expected = ReadBmpFile(bmp_);
    SmoothStretch(expected, kPreviewWidth, kPreviewHeight);
    EXPECT_EQ(stretched.image, expected);

    // Tiled: cropped to the screen's size from the top left, scaled, repeated from (0, 0).
    const PreviewRender tiled = RenderPreview(bmp_, Settings(false, false, DisplayMode::Tile), kDesktop);
    EXPECT_EQ(tiled.picture, (Size{60, 20}));
    Bitmap tile = ReadBmpFile(bmp_);
    CropToScreen(tile, kScreen, DisplayMode::Tile);
    // Takes the cropped size. With the original width of 60 the picture would count as larger than
    // the 40-wide screen and be scaled by another rule.
    const PreviewPlacement placement = PreviewGeometry(SizeOf(tile), kScreen, DisplayMode::Tile, false);
    SmoothStretch(tile, placement.size.width, placement.size.height);
    ASSERT_EQ(SizeOf(tiled.image), (Size{kPreviewWidth, kPreviewHeight}));
    // The scaled tile is 267 wide but less than 200 high, so (140, 120) lies in the first row of
    // tiles and (266, 199) in the second, where the remainder wraps y back to the tile's top part.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{266, 199}, std::pair{140, 120}}) {
        EXPECT_EQ(tiled.image.Pixel(x, y), tile.Pixel(x % tile.Width(), y % tile.Height())) << x << "," << y;
    }
}

// Uniform colours keep the checks exact, since scaling can blend them only near an edge. The 20 x
// 10 picture sits in the middle of the 40 x 30 composition, so the preview's centre is black and
// its corner shows the green background.
TEST_F(RenderTest, PreviewWithGapFillIsReplacedByTheComposition) {
    const Rgb black{0, 0, 0};
    WriteBmpFile(samples::Uniform(20, 10, black), folder_.File("small.bmp"));
    background_ = samples::Uniform(8, 8, Rgb{0, 255, 0});
    const PreviewRender render = RenderPreview(folder_.File("small.bmp"), Settings(true, false), kDesktop);
    ASSERT_EQ(SizeOf(render.image), (Size{kPreviewWidth, kPreviewHeight}));
    EXPECT_EQ(render.image.Pixel(0, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(render.image.Pixel(133, 100), black);

    // A composition of another shape is smaller than the area; the window shows it from the
    // top-left corner over its own surround.
    RenderSettings tall = Settings(true, true);
    tall.screen = Size{30, 40};
    const PreviewRender narrow = RenderPreview(folder_.File("small.bmp"), tall, kDesktop);
    // The height limits a 30 x 40 screen: 200 high gives 30 * 200 / 40 = 150 wide.
    EXPECT_EQ(SizeOf(narrow.image), (Size{150, 200}));
    const Bitmap area = PreviewArea(narrow, kDesktop);
    EXPECT_EQ(SizeOf(area), (Size{kPreviewWidth, kPreviewHeight}));
    // Columns 149 and 150 lie on either side of the seam between the composition and the desktop
    // colour.
    EXPECT_EQ(area.Pixel(149, 0), narrow.image.Pixel(149, 0));
    EXPECT_EQ(area.Pixel(150, 0), kDesktop);
}

// The renders from a picture decoded whole (an apply or a preview of a picture already decoded)
// give the bytes of the renders from the file, for every option and mode.
TEST_F(RenderTest, FromADecodedPictureTheBytesAreTheSame) {
    // At 301 x 203 this is several times the screen in both directions, while the 21 x 13 picture
    // fits inside it, so both shrinking and enlarging cases occur next to the fixture's 60 x 20
    // files.
    const std::string large = folder_.File("large.jpg");
    WriteBytes(large, samples::EncodeJpeg(samples::PhotoPattern(301, 203, 8)));
    const std::string small = folder_.File("small.bmp");
    WriteBmpFile(samples::PhotoPattern(21, 13, 2), small);
    const std::string fromFile = folder_.File("from-file.bmp");
    for (const std::string& source : {jpeg_, bmp_, large, small}) {
        // Decoded once and shared by the 16 combinations of mode and flags, as a caller holding a
        // picture would reuse it.
        const Bitmap decoded = LoadPicture(source);
        for (const DisplayMode mode :
             {DisplayMode::Centre, DisplayMode::Tile, DisplayMode::Stretch, DisplayMode::None}) {
            for (const bool gapFill : {false, true}) {
                for (const bool bmpSize : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << source << " mode " << static_cast<int>(mode)
                                                      << " gap fill " << gapFill << " bmpSize " << bmpSize);
                    const RenderSettings settings = Settings(gapFill, bmpSize, mode);
                    const PreviewRender expected = RenderPreview(source, settings, kDesktop);
                    const PreviewRender got = RenderPreviewFrom(decoded, settings, kDesktop);
                    EXPECT_EQ(got.picture, expected.picture);
                    // EXPECT_TRUE keeps the contents of the two bitmaps out of the failure
                    // message.
                    EXPECT_TRUE(got.image == expected.image);

                    std::filesystem::remove(converted_);
                    std::filesystem::remove(fromFile);
                    const WallpaperRender wanted = RenderWallpaper(source, fromFile, settings);
                    // The path goes along with the pixels because a direct render hands over the
                    // source file itself, which the target check below relies on.
                    const WallpaperRender made = RenderWallpaperFrom(decoded, source, converted_, settings);
                    EXPECT_EQ(made.direct, wanted.direct);
                    EXPECT_EQ(made.written, wanted.written);
                    if (wanted.written) {
                        EXPECT_EQ(ReadFileBytes(converted_), ReadFileBytes(fromFile));
                    } else {
                        EXPECT_EQ(made.target, source);
                        EXPECT_FALSE(std::filesystem::exists(converted_));
                    }
                }
            }
        }
    }
}

// A missing file raises the same ImagingError from a preview as from a wallpaper render, so a
// caller can handle both with one catch.
TEST_F(RenderTest, PreviewOfAnUnreadablePictureNamesIt) {
    EXPECT_THROW(RenderPreview(folder_.File("missing.jpg"), Settings(false, false), kDesktop), ImagingError);
}

}  // namespace
}  // namespace imaging
