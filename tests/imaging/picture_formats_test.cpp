// The picture formats beside BMP and JPEG, each decoded by its own library: one table over the
// formats (a picture saved in each decodes to the pixels of its BMP twin), the variants of each
// format (alpha, 16 bits, palette, grey, interlacing, animation), the EXIF orientation, the
// choice of decoder by signature, and damaged files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <tuple>

#include "imaging/codecs/avif_decoder.h"
#include "imaging/codecs/bmp_reader.h"
#include "imaging/codecs/bmp_writer.h"
#include "imaging/codecs/exif_orientation.h"
#include "imaging/codecs/gif_decoder.h"
#include "imaging/codecs/heif_decoder.h"
#include "imaging/codecs/jpeg_decoder.h"
#include "imaging/codecs/jxl_decoder.h"
#include "imaging/codecs/picture_loader.h"
#include "imaging/codecs/png_decoder.h"
#include "imaging/codecs/tiff_decoder.h"
#include "imaging/codecs/webp_decoder.h"
#include "imaging/file_bytes.h"
#include "imaging/geometry/orientation.h"
#include "imaging/geometry/screen_fit.h"
#include "imaging/imaging_error.h"
#include "imaging/imaging_messages.h"
#include "imaging/render/render.h"
#include "imaging/resample/smooth_stretch.h"
#include "samples/bmp_forms.h"
#include "samples/jpeg_encoder.h"
#include "samples/patterns.h"
#include "samples/picture_encoders.h"
#include "support/temporary_folder.h"

namespace imaging {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::TemporaryFolder;

void Write(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ImagingError& error) {
        return error.what();
    }
    return "(no error)";
}

// The largest difference of any component.
int LargestDifference(const Bitmap& a, const Bitmap& b) {
    int largest = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (std::size_t k = 0; k < a.RowBytes(); ++k) {
            largest = std::max(largest, std::abs(a.Row(y)[k] - b.Row(y)[k]));
        }
    }
    return largest;
}

// The error's parts are phrases of imaging_messages.h (never a library's own text), it names
// the file, and what() is the Japanese message put together from the parts.
void ExpectOwnPhrases(const std::function<void()>& action, const std::string& path) {
    const auto own = [](const char* phrase) {
        return std::find(messages::kAllPhrases.begin(), messages::kAllPhrases.end(), phrase) !=
               messages::kAllPhrases.end();
    };
    try {
        action();
        ADD_FAILURE() << "no error";
    } catch (const ImagingError& error) {
        EXPECT_TRUE(own(error.Pattern())) << error.Pattern();
        EXPECT_TRUE(own(error.Reason().text)) << error.what();
        EXPECT_EQ(error.File(), path);
        const std::string parts[] = {error.File(), error.FormatName(),
                                     Fill(error.Reason().text, error.Reason().arguments)};
        EXPECT_EQ(error.what(), Fill(error.Pattern(), parts));
    }
}

struct FormatCase {
    const char* name;
    const char* extension;
    std::function<Bytes(const Bitmap&)> encode;
    int tolerance;  // 0: lossless, the exact pixels
};

// A photo-like picture where the format keeps 24-bit colour, few colours for GIF's palette.
Bitmap PictureFor(const FormatCase& format) {
    return std::string(format.name) == "GIF" ? samples::FewColoursPattern(37, 23, 200)
                                             : samples::PhotoPattern(37, 23);
}

std::vector<FormatCase> Formats() {
    using samples::RasterOf;
    return {
        {"PNG", ".png", [](const Bitmap& p) { return samples::EncodePng(RasterOf(p)); }, 0},
        {"WebP", ".webp", [](const Bitmap& p) { return samples::EncodeWebp(RasterOf(p)); }, 0},
        {"GIF", ".gif", [](const Bitmap& p) { return samples::EncodeGif(p); }, 0},
        {"TIFF", ".tif", [](const Bitmap& p) { return samples::EncodeTiff(RasterOf(p)); }, 0},
        {"TIFF deflate", ".tiff",
         [](const Bitmap& p) { return samples::EncodeTiff(RasterOf(p), {.deflate = true}); }, 0},
        {"TIFF tiled", ".tif",
         [](const Bitmap& p) { return samples::EncodeTiff(RasterOf(p), {.tiled = true}); }, 0},
        {"AVIF", ".avif", [](const Bitmap& p) { return samples::EncodeAvif(RasterOf(p), 0, -1); }, 0},
        // Lossless AV1 too, but libheif's conversion between RGB and the identity matrix's planes
        // moves a few components by one, and libavif's reading of them by one more.
        {"AVIF by libheif", ".avif", [](const Bitmap& p) { return samples::EncodeHeif(RasterOf(p), true); },
         2},
        {"HEIC", ".heic", [](const Bitmap& p) { return samples::EncodeHeif(RasterOf(p), false); }, 24},
        {"JPEG XL", ".jxl", [](const Bitmap& p) { return samples::EncodeJxl(RasterOf(p)); }, 0},
    };
}

TEST(PictureFormatsTest, EachFormatDecodesToItsBmpTwinWhateverItsName) {
    TemporaryFolder folder;
    for (const FormatCase& format : Formats()) {
        SCOPED_TRACE(format.name);
        const Bitmap picture = PictureFor(format);
        const Bytes file = format.encode(picture);
        const std::string path = folder.File(std::string("picture") + format.extension);
        const std::string misnamed = folder.File("picture.jpg");
        const std::string twin = folder.File("twin.bmp");
        Write(path, file);
        Write(misnamed, file);  // told by its signature, not by its name
        WriteBmpFile(picture, twin);
        const Bitmap expected = LoadPicture(twin);

        const Bitmap decoded = LoadPicture(path);
        ASSERT_EQ(decoded.Width(), 37);
        ASSERT_EQ(decoded.Height(), 23);
        EXPECT_LE(LargestDifference(decoded, expected), format.tolerance);
        EXPECT_EQ(LoadPicture(misnamed), decoded);
        EXPECT_NE(PictureFormatOf(path), PictureFormat::Bmp);

        // Fitted while it decodes (rows streamed into the resampler where the format allows):
        // the bytes of a whole decode followed by SmoothStretch.
        Bitmap resized = decoded;
        SmoothStretch(resized, 20, 41);
        const StretchedPicture stretched = LoadPictureStretched(path, [](Size) { return Size{20, 41}; });
        EXPECT_EQ(stretched.loaded, (Size{37, 23}));
        EXPECT_EQ(stretched.picture, resized);
    }
}

// Pixels of chosen opacity and their values over white, worked out by hand.
struct AlphaSample {
    Bitmap picture = Bitmap(4, 1);
    Bytes alpha{255, 0, 128, 51};
    Bitmap expected = Bitmap(4, 1);
    AlphaSample() {
        picture.SetPixel(0, 0, {10, 20, 30});
        picture.SetPixel(1, 0, {200, 100, 50});
        picture.SetPixel(2, 0, {0, 0, 0});
        picture.SetPixel(3, 0, {255, 0, 0});
        expected.SetPixel(0, 0, {10, 20, 30});
        expected.SetPixel(1, 0, {255, 255, 255});
        expected.SetPixel(2, 0, {127, 127, 127});
        expected.SetPixel(3, 0, {255, 204, 204});
    }
};

TEST(PictureFormatsTest, TransparencyIsFlattenedOntoWhite) {
    TemporaryFolder folder;
    const AlphaSample sample;
    const samples::Raster rgba = samples::RasterOf(sample.picture, sample.alpha);
    const std::pair<const char*, Bytes> files[] = {
        {"alpha.png", samples::EncodePng(rgba)},
        {"alpha.webp", samples::EncodeWebp(rgba)},
        {"alpha.tif", samples::EncodeTiff(rgba)},
        {"alpha.jxl", samples::EncodeJxl(rgba)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        Write(folder.File(name), bytes);
        EXPECT_EQ(LoadPicture(folder.File(name)), sample.expected);
    }
    // GIF: the transparent index shows the white canvas.
    Bitmap two(2, 1);
    two.SetPixel(0, 0, {1, 2, 3});
    two.SetPixel(1, 0, {9, 8, 7});
    Write(folder.File("clear.gif"), samples::EncodeGif(two, {.transparent = 1}));
    Bitmap expected = two;
    expected.SetPixel(1, 0, {255, 255, 255});
    EXPECT_EQ(LoadPicture(folder.File("clear.gif")), expected);
}

TEST(PictureFormatsTest, SixteenBitComponentsAreRoundedNotCut) {
    TemporaryFolder folder;
    // 0x00FF, 0xFF00 and 0x01FF round to 1, 254 and 2 (cutting to the high byte gives 0, 255, 1).
    const samples::Raster deep{1, 1, 3, 16, {0x00FF, 0xFF00, 0x01FF}};
    const samples::Raster deepGrey{1, 1, 1, 16, {0xFF00}};
    const std::pair<const char*, Bytes> files[] = {
        {"deep.png", samples::EncodePng(deep)},
        {"deep.tif", samples::EncodeTiff(deep)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        Write(folder.File(name), bytes);
        EXPECT_EQ(LoadPicture(folder.File(name)).Pixel(0, 0), (Rgb{1, 254, 2}));
    }
    Write(folder.File("grey.png"), samples::EncodePng(deepGrey));
    EXPECT_EQ(LoadPicture(folder.File("grey.png")).Pixel(0, 0), (Rgb{254, 254, 254}));
}

TEST(PictureFormatsTest, PaletteGreyInterlacedAndAnimatedVariants) {
    TemporaryFolder folder;
    const Bitmap few = samples::FewColoursPattern(29, 19, 60);
    const Bitmap other = samples::FewColoursPattern(29, 19, 60, 7);
    // Grey: every component the green one.
    Bitmap grey = samples::PhotoPattern(29, 19);
    samples::Raster greyRaster{29, 19, 1, 8, {}};
    for (int y = 0; y < 19; ++y) {
        for (int x = 0; x < 29; ++x) {
            const std::uint8_t g = grey.Pixel(x, y).green;
            grey.SetPixel(x, y, {g, g, g});
            greyRaster.samples.push_back(g);
        }
    }
    struct Variant {
        const char* name;
        Bytes file;
        const Bitmap& expected;
    };
    const Variant variants[] = {
        {"palette.png", samples::EncodePng(samples::RasterOf(few), {.palette = true}), few},
        {"interlaced.png", samples::EncodePng(samples::RasterOf(few), {.interlaced = true}), few},
        {"grey.png", samples::EncodePng(greyRaster), grey},
        {"grey.tif", samples::EncodeTiff(greyRaster), grey},
        {"grey.jxl", samples::EncodeJxl(greyRaster), grey},
        {"interlaced.gif", samples::EncodeGif(few, {.interlaced = true}), few},
        {"animated.gif", samples::EncodeGif(few, {}, &other), few},
        {"animated.webp", samples::EncodeAnimatedWebp(samples::RasterOf(few), samples::RasterOf(other)), few},
    };
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.name);
        Write(folder.File(variant.name), variant.file);
        EXPECT_EQ(LoadPicture(folder.File(variant.name)), variant.expected);
    }
}

// Stored a b c over d e f; each orientation as shown, written out by hand.
TEST(PictureFormatsTest, EachOrientationTurnsOrMirrorsThePicture) {
    const Rgb a{1, 0, 0}, b{2, 0, 0}, c{3, 0, 0}, d{4, 0, 0}, e{5, 0, 0}, f{6, 0, 0};
    Bitmap stored(3, 2);
    for (int k = 0; k < 6; ++k) {
        stored.SetPixel(k % 3, k / 3, {static_cast<std::uint8_t>(k + 1), 0, 0});
    }
    struct Shown {
        int orientation;
        int width;
        std::vector<Rgb> pixels;  // rows top first
    };
    const Shown cases[] = {
        {1, 3, {a, b, c, d, e, f}}, {2, 3, {c, b, a, f, e, d}}, {3, 3, {f, e, d, c, b, a}},
        {4, 3, {d, e, f, a, b, c}}, {5, 2, {a, d, b, e, c, f}}, {6, 2, {d, a, e, b, f, c}},
        {7, 2, {f, c, e, b, d, a}}, {8, 2, {c, f, b, e, a, d}},
    };
    TemporaryFolder folder;
    for (const Shown& shown : cases) {
        SCOPED_TRACE(shown.orientation);
        const std::string path = folder.File("turned" + std::to_string(shown.orientation) + ".png");
        Write(path, samples::EncodePng(samples::RasterOf(stored), {.orientation = shown.orientation}));
        const Bitmap loaded = LoadPicture(path);
        ASSERT_EQ(loaded.Width(), shown.width);
        ASSERT_EQ(loaded.Height(), 6 / shown.width);
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(loaded.Pixel(k % shown.width, k / shown.width),
                      shown.pixels[static_cast<std::size_t>(k)])
                << k;
        }
    }
}

TEST(PictureFormatsTest, OrientationOfEveryTaggingFormatReachesPreviewLabelAndWallpaper) {
    TemporaryFolder folder;
    const Bitmap picture = samples::PhotoPattern(40, 24);
    const samples::Raster raster = samples::RasterOf(picture);
    const Bytes jpeg = samples::EncodeJpeg(picture, {.quality = 95});
    const std::pair<const char*, std::function<Bytes(int)>> formats[] = {
        {".jpg", [&](int o) { return o == 0 ? jpeg : samples::WithJpegOrientation(jpeg, o); }},
        {".png", [&](int o) { return samples::EncodePng(raster, {.orientation = o}); }},
        {".webp", [&](int o) { return samples::EncodeWebp(raster, {.orientation = o}); }},
        {".tif", [&](int o) { return samples::EncodeTiff(raster, {.orientation = std::max(o, 1)}); }},
        {".tiff",
         [&](int o) { return samples::EncodeTiff(raster, {.orientation = std::max(o, 1), .tiled = true}); }},
    };
    for (const auto& [extension, encode] : formats) {
        SCOPED_TRACE(extension);
        const std::string plain = folder.File(std::string("plain") + extension);
        const std::string upright = folder.File(std::string("one") + extension);
        const std::string sideways = folder.File(std::string("six") + extension);
        Write(plain, encode(0));
        Write(upright, encode(1));
        Write(sideways, encode(6));
        Bitmap expected = LoadPicture(plain);
        EXPECT_EQ(LoadPicture(upright), expected);
        ApplyOrientation(expected, 6);
        EXPECT_EQ(LoadPicture(sideways), expected);

        RenderSettings settings;
        settings.screen = Size{320, 200};
        settings.bmpSize = true;
        EXPECT_EQ(RenderPreview(sideways, settings, Rgb{}).picture, (Size{24, 40}));
        const std::string converted = folder.File("Kelvane.bmp");
        RenderWallpaper(sideways, converted, settings);
        Bitmap fitted = expected;
        const Size fit = FitToScreen(Size{24, 40}, settings.screen, true).size;
        SmoothStretch(fitted, fit.width, fit.height);
        EXPECT_EQ(ReadBmpFile(converted), fitted);
    }
    // A JPEG tagged 1 gives exactly the bytes of the plain file.
    EXPECT_EQ(LoadPicture(folder.File("one.jpg")), ReadJpegFile(folder.File("plain.jpg")));
}

// AVIF is read with libavif, which leaves the picture's own turn and mirror to us; libheif applies
// them itself, so it shows how each of the twelve combinations must look.
TEST(PictureFormatsTest, AvifTurnsAndMirrorsShowAsLibheifShowsThem) {
    const Bitmap picture = samples::PhotoPattern(13, 6);
    for (int turns = 0; turns < 4; ++turns) {
        for (int mirror = -1; mirror <= 1; ++mirror) {
            SCOPED_TRACE(testing::Message() << "turns " << turns << ", mirror " << mirror);
            const Bytes file = samples::EncodeAvif(samples::RasterOf(picture), turns, mirror);
            DecodedPicture ours = DecodeAvif(file, "x");
            ApplyOrientation(ours.picture, ours.orientation);
            const Bitmap shown = DecodeHeif(file, "x", PictureFormat::Avif).picture;
            ASSERT_EQ(ours.picture.Width(), shown.Width());
            ASSERT_EQ(ours.picture.Height(), shown.Height());
            EXPECT_LE(LargestDifference(ours.picture, shown), 1);
            if (turns == 0 && mirror == -1) {
                EXPECT_LE(LargestDifference(ours.picture, picture), 1);
            }
        }
    }
}

TEST(PictureFormatsTest, OrientationReaderTakesOnlyWellFormedTags) {
    const Bytes good = samples::ExifWithOrientation(8);
    EXPECT_EQ(ExifOrientation(good), 8);
    EXPECT_EQ(ExifOrientation(samples::ExifWithOrientation(9)), 1);
    EXPECT_EQ(ExifOrientation(Bytes(good.begin(), good.begin() + 20)), 1);  // the entry cut off
    Bytes wrongType = good;
    wrongType[12] = 4;  // LONG instead of SHORT
    EXPECT_EQ(ExifOrientation(wrongType), 1);
    // Big-endian data.
    const Bytes motorola{'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0,
                         3,   0,   0, 0,  1, 0, 3, 0, 0, 0, 0,    0,    0};
    EXPECT_EQ(ExifOrientation(motorola), 3);
}

TEST(PictureFormatsTest, UnknownFilesNameTheFileAndTheReadableFormats) {
    TemporaryFolder folder;
    Write(folder.File("notes.txt"), Bytes{'h', 'e', 'l', 'l', 'o'});
    const std::string unknown = ErrorOf([&] { LoadPicture(folder.File("notes.txt")); });
    EXPECT_NE(unknown.find("「" + folder.File("notes.txt") + "」"), std::string::npos) << unknown;
    for (const char* format : {"BMP", "JPEG", "PNG", "WebP", "GIF", "TIFF", "HEIF/HEIC", "AVIF", "JPEG XL"}) {
        EXPECT_NE(unknown.find(format), std::string::npos) << format;
    }
    // No signature: the extension chooses the decoder, whose error names the file.
    Write(folder.File("fake.PNG"), Bytes{'h', 'e', 'l', 'l', 'o'});
    EXPECT_NE(ErrorOf([&] {
                  LoadPicture(folder.File("fake.PNG"));
              }).find("PNG ファイル「" + folder.File("fake.PNG")),
              std::string::npos);
}

TEST(PictureFormatsTest, DamagedFilesFailAndLeaveTheWallpaperAsItWas) {
    TemporaryFolder folder;
    const std::string converted = folder.File("Kelvane.bmp");
    WriteBmpFile(samples::Uniform(3, 3, {9, 9, 9}), converted);
    const Bytes before = ReadFileBytes(converted);
    RenderSettings settings;
    settings.screen = Size{64, 48};
    for (const FormatCase& format : Formats()) {
        SCOPED_TRACE(format.name);
        const Bytes whole = format.encode(PictureFor(format));
        const std::string path = folder.File(std::string("cut") + format.extension);
        Write(path, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)));
        for (const bool fit : {false, true}) {
            settings.bmpSize = fit;
            const std::string error = ErrorOf([&] { RenderWallpaper(path, converted, settings); });
            EXPECT_NE(error.find("「" + path + "」"), std::string::npos) << error;
        }
        EXPECT_EQ(ReadFileBytes(converted), before);
        ExpectOwnPhrases([&] { LoadPicture(path); }, path);
    }
}

// libheif saves a small HEVC picture as a grid of one tile, the grid's size in the file's "idat" box.
// A damaged grid far larger than the size the file declares is refused before its pixels are
// allocated (a grid of 30000 x 25000 would take gigabytes).
TEST(PictureFormatsTest, AGridLargerThanItsDeclaredSizeIsRefused) {
    Bytes heic = samples::EncodeHeif(samples::RasterOf(samples::PhotoPattern(24, 16)), false);
    const std::string box = "idat";
    const auto found = std::search(heic.begin(), heic.end(), box.begin(), box.end());
    ASSERT_NE(found, heic.end()) << "the encoder no longer writes a grid";
    // After the box type: version, flags, rows - 1, columns - 1, then 16-bit width and height.
    const auto size = found + 4 + 4;
    ASSERT_EQ((Bytes(size, size + 4)), (Bytes{0, 24, 0, 16}));
    EXPECT_EQ(DecodeHeif(heic, "x", PictureFormat::Heif).picture.Width(), 24);
    for (const auto& [width, height] : {std::pair{24 + 600, 16}, std::pair{30000, 25000}}) {
        size[0] = static_cast<std::uint8_t>(width >> 8);
        size[1] = static_cast<std::uint8_t>(width);
        size[2] = static_cast<std::uint8_t>(height >> 8);
        size[3] = static_cast<std::uint8_t>(height);
        EXPECT_NE(ErrorOf([&] { DecodeHeif(heic, "grid.heic", PictureFormat::Heif); }).find("「grid.heic」"),
                  std::string::npos)
            << width << " x " << height;
    }
}

TEST(PictureFormatsTest, PicturesOverThePixelCapAreRefusedFromTheirHeader) {
    const Bitmap picture = samples::FewColoursPattern(20, 10, 50);
    const samples::Raster raster = samples::RasterOf(picture);
    const Bytes png = samples::EncodePng(raster), tiff = samples::EncodeTiff(raster),
                webp = samples::EncodeWebp(raster), gif = samples::EncodeGif(picture),
                avif = samples::EncodeHeif(raster, true), jxl = samples::EncodeJxl(raster);
    const std::pair<const char*, std::function<void()>> decoders[] = {
        {"PNG", [&] { OpenPng(png, "x", 199); }},
        {"TIFF", [&] { OpenTiff(tiff, "x", 199); }},
        {"WebP", [&] { DecodeWebp(webp, "x", 199); }},
        {"GIF", [&] { DecodeGif(gif, "x", 199); }},
        {"AVIF", [&] { DecodeAvif(avif, "x", 199); }},
        {"HEIF", [&] { DecodeHeif(avif, "x", PictureFormat::Avif, 199); }},
        {"JPEG XL", [&] { DecodeJxl(jxl, "x", 199); }},
    };
    for (const auto& [name, decode] : decoders) {
        EXPECT_NE(ErrorOf(decode).find("画像が大きすぎます（20 × 10、上限は 199 ピクセル）"),
                  std::string::npos)
            << name;
    }
}

// A GIF's first frame is everything drawn up to the first delay: its blocks composed on the
// white canvas, a transparent colour showing what lies beneath, each block's disposal done before
// the next block is drawn.
TEST(PictureFormatsTest, GifFirstFrameIsEveryBlockDrawnUpToTheFirstDelay) {
    // 1,024 colours, 256 in each 16 x 16 quarter: more than one colour table holds.
    Bitmap highColour(32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            highColour.SetPixel(x, y,
                                {static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 8), 77});
        }
    }
    const auto part = [&](int left, int top, int width, int height) {
        Bitmap cut(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) cut.SetPixel(x, y, highColour.Pixel(left + x, top + y));
        }
        return cut;
    };
    const auto quarter = [&](int k, int delay = 0, int disposal = 1) {
        return samples::GifBlock{16 * (k % 2), 16 * (k / 2), part(16 * (k % 2), 16 * (k / 2), 16, 16),
                                 {},           delay,        disposal};
    };
    const auto paint = [](Bitmap picture, int left, int top, const Bitmap& over,
                          std::optional<Rgb> clear = {}) {
        for (int y = 0; y < over.Height(); ++y) {
            for (int x = 0; x < over.Width(); ++x) {
                if (over.Pixel(x, y) != clear) picture.SetPixel(left + x, top + y, over.Pixel(x, y));
            }
        }
        return picture;
    };
    const Rgb red{200, 0, 0}, hole{1, 2, 3};
    Bitmap sieve(16, 16);  // red, every other pixel transparent
    for (int k = 0; k < 256; ++k) sieve.SetPixel(k % 16, k / 16, (k + k / 16) % 2 == 0 ? red : hole);
    const Bitmap blue = samples::Uniform(12, 12, {0, 0, 200});
    const Bitmap green = samples::Uniform(8, 8, {0, 200, 0});
    const Bitmap white(32, 32);
    // The four quarters, then `more`.
    const auto onQuarters = [&](std::vector<samples::GifBlock> more) {
        std::vector<samples::GifBlock> blocks = {quarter(0), quarter(1), quarter(2), quarter(3)};
        blocks.insert(blocks.end(), more.begin(), more.end());
        return blocks;
    };

    struct Case {
        const char* name;
        std::vector<samples::GifBlock> blocks;
        Bitmap expected;
    };
    const Case cases[] = {
        {"four blocks without delay", onQuarters({}), highColour},
        {"a delay ends the first frame",
         {quarter(0), quarter(1, 10), quarter(2), quarter(3)},
         paint(white, 0, 0, part(0, 0, 32, 16))},
        {"transparency shows the block beneath", onQuarters({{8, 8, sieve, hole, 0, 1}}),
         paint(highColour, 8, 8, sieve, hole)},
        {"disposal to the background",
         {quarter(0, 0, 2), quarter(3)},
         paint(white, 16, 16, part(16, 16, 16, 16))},
        {"disposal to what was there before",
         onQuarters({{4, 4, blue, {}, 0, 3}, {24, 24, green, {}, 10, 1}, {0, 0, green, {}, 0, 1}}),
         paint(highColour, 24, 24, green)},
        {"a block wholly off the canvas keeps nothing to put back",
         onQuarters({{40, 40, blue, {}, 0, 3}, {24, 24, green, {}, 10, 1}}),
         paint(highColour, 24, 24, green)},
    };
    TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File("blocks.gif");
        Write(path, samples::EncodeGifBlocks(32, 32, c.blocks));
        EXPECT_EQ(LoadPicture(path), c.expected);
    }
}

// CRC-32 of PNG chunks (type and data).
std::uint32_t ChunkCrc(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

Bytes Chunk(const char* type, const Bytes& data) {
    Bytes chunk{static_cast<std::uint8_t>(data.size() >> 24), static_cast<std::uint8_t>(data.size() >> 16),
                static_cast<std::uint8_t>(data.size() >> 8), static_cast<std::uint8_t>(data.size())};
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    const std::uint32_t crc = ChunkCrc(chunk.data() + 4, chunk.size() - 4);
    for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<std::uint8_t>(crc >> shift));
    return chunk;
}

// A PNG is read only when it is whole: its chunks lead to an IEND that ends the file and every
// checksum is right. Anything else is refused like a file cut short, wherever the damage lies,
// when the picture is decoded whole and when its rows stream into the resampler.
TEST(PictureFormatsTest, APngIsReadOnlyWhenWhole) {
    const Bitmap picture = samples::PhotoPattern(30, 20);
    const Bytes encoded = samples::EncodePng(samples::RasterOf(picture));
    // Rebuilt as signature, IHDR, a text chunk, the picture data in three IDAT chunks, IEND.
    Bytes data;
    std::size_t at = 8;
    Bytes header;
    while (at + 12 <= encoded.size()) {
        const std::size_t length = (std::size_t{encoded[at]} << 24) | (std::size_t{encoded[at + 1]} << 16) |
                                   (std::size_t{encoded[at + 2]} << 8) | encoded[at + 3];
        const std::string type(encoded.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               encoded.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const auto body = encoded.begin() + static_cast<std::ptrdiff_t>(at + 8);
        if (type == "IDAT") data.insert(data.end(), body, body + static_cast<std::ptrdiff_t>(length));
        if (type == "IHDR") header.assign(body, body + static_cast<std::ptrdiff_t>(length));
        at += 12 + length;
    }
    ASSERT_EQ(header.size(), 13u);
    ASSERT_GE(data.size(), 3u);
    const std::size_t third = data.size() / 3;
    std::vector<Bytes> chunks = {
        Bytes(encoded.begin(), encoded.begin() + 8),
        Chunk("IHDR", header),
        Chunk("tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'}),
        Chunk("IDAT", Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(third))),
        Chunk("IDAT", Bytes(data.begin() + static_cast<std::ptrdiff_t>(third),
                            data.begin() + static_cast<std::ptrdiff_t>(2 * third))),
        Chunk("IDAT", Bytes(data.begin() + static_cast<std::ptrdiff_t>(2 * third), data.end())),
        Chunk("IEND", {}),
    };
    enum Part { kText = 2, kFirstData = 3, kLastData = 5, kEnd = 6 };
    const auto join = [](const std::vector<Bytes>& parts) {
        Bytes file;
        for (const Bytes& part : parts) file.insert(file.end(), part.begin(), part.end());
        return file;
    };
    const auto badCrc = [&](int part) {
        std::vector<Bytes> parts = chunks;
        parts[static_cast<std::size_t>(part)].back() ^= 0x55;
        return join(parts);
    };
    const Bytes whole = join(chunks);
    Bytes trailing = whole;
    trailing.insert(trailing.end(), {'j', 'u', 'n', 'k'});
    const std::pair<const char*, Bytes> damaged[] = {
        {"bad checksum of the text", badCrc(kText)},
        {"bad checksum of the first IDAT", badCrc(kFirstData)},
        {"bad checksum of the last IDAT", badCrc(kLastData)},
        {"bad checksum of IEND", badCrc(kEnd)},
        {"no IEND", Bytes(whole.begin(), whole.end() - 12)},
        {"bytes after IEND", trailing},
        {"cut inside the data", Bytes(whole.begin(), whole.end() - 20)},
    };
    TemporaryFolder folder;
    const std::string path = folder.File("picture.png");
    Write(path, whole);
    ASSERT_EQ(LoadPicture(path), picture);
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        Write(path, bytes);
        ExpectOwnPhrases([&] { LoadPicture(path); }, path);
        ExpectOwnPhrases([&] { LoadPictureStretched(path, [](Size) { return Size{13, 7}; }); }, path);
    }
}

// The format is told from the first bytes before the file is read on: a huge file whose name says
// a format its first bytes do not show is refused after those bytes, on the preview and the apply
// alike; and a BMP is read as a stream, so one followed by a huge tail gives its picture without
// the tail being read. What was read is the kernel's count of the bytes this process read.
TEST(PictureFormatsTest, AFileIsToldFromItsFirstBytesBeforeItIsReadOn) {
    const auto bytesRead = [] {
        std::ifstream io("/proc/self/io");
        std::string key;
        std::uint64_t value = 0;
        while (io >> key >> value) {
            if (key == "rchar:") return value;
        }
        return std::uint64_t{0};
    };
    constexpr std::uintmax_t kHuge = std::uintmax_t{1900} << 20;  // sparse: no room on the disk
    constexpr std::uint64_t kLittle = std::uint64_t{4} << 20;
    TemporaryFolder folder;
    const std::string converted = folder.File("Kelvane.bmp");
    RenderSettings settings;
    settings.screen = Size{64, 48};
    for (const char* name :
         {"huge.bmp", "huge.png", "huge.gif", "huge.tif", "huge.webp", "huge.heic", "huge.jxl"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.File(name);
        Write(path, {});
        std::filesystem::resize_file(path, kHuge);
        const std::uint64_t before = bytesRead();
        ExpectOwnPhrases([&] { RenderPreview(path, settings, Rgb{}); }, path);
        ExpectOwnPhrases([&] { RenderWallpaper(path, converted, settings); }, path);
        ExpectOwnPhrases([&] { LoadPicture(path); }, path);
        EXPECT_LT(bytesRead() - before, kLittle);
        std::filesystem::remove(path);
    }
    const Bitmap picture = samples::PhotoPattern(40, 30);
    const std::string tailed = folder.File("tailed.bmp");
    Write(tailed, EncodeBmp(picture));
    std::filesystem::resize_file(tailed, kHuge);
    const std::uint64_t before = bytesRead();
    EXPECT_EQ(LoadPicture(tailed), picture);
    EXPECT_EQ(ReadBmpFile(tailed), picture);
    EXPECT_LT(bytesRead() - before, kLittle);
}

// The size read from the header alone is the size LoadPicture gives, turned where the format
// carries an orientation; a file cut within its header is refused, naming the file.
TEST(PictureFormatsTest, TheHeaderAloneGivesTheShownSize) {
    TemporaryFolder folder;
    const Bitmap picture = samples::PhotoPattern(37, 23);
    const Bitmap few = samples::FewColoursPattern(37, 23, 200);
    const samples::Raster raster = samples::RasterOf(picture);
    const Bytes jpeg = samples::EncodeJpeg(picture);
    // A GIF whose first block reaches past its logical screen: the canvas grows to hold it.
    const samples::GifBlock beyondTheScreen{10, 5, few, std::nullopt, 0, 1};
    // Each file and how much of it a file cut within its header keeps: the first 12 bytes, but for
    // JPEG XL, whose codestream holds a small picture's whole header in fewer.
    const std::tuple<const char*, Bytes, std::size_t> files[] = {
        {"plain.bmp", samples::EncodeBmpForm(picture, {}), 12},
        {"top-down.bmp", samples::EncodeBmpForm(picture, {.topDown = true}), 12},
        {"core.bmp", samples::EncodeBmpForm(picture, {.headerBytes = 12}), 12},
        {"plain.jpg", jpeg, 12},
        {"turned.jpg", samples::WithJpegOrientation(jpeg, 6), 12},
        {"mirrored.jpg", samples::WithJpegOrientation(jpeg, 2), 12},
        {"plain.png", samples::EncodePng(raster), 12},
        {"turned.png", samples::EncodePng(raster, {.orientation = 8}), 12},
        {"lossy.webp", samples::EncodeWebp(raster, {.lossless = false}), 12},
        {"turned.webp", samples::EncodeWebp(raster, {.orientation = 6}), 12},
        {"animated.webp", samples::EncodeAnimatedWebp(raster, raster), 12},
        {"plain.gif", samples::EncodeGif(few), 12},
        {"block beyond the screen.gif", samples::EncodeGifBlocks(30, 20, {beyondTheScreen}), 12},
        {"turned.tif", samples::EncodeTiff(raster, {.orientation = 5}), 12},
        {"tiled.tif", samples::EncodeTiff(raster, {.tiled = true}), 12},
        {"plain.avif", samples::EncodeAvif(raster, 0, -1), 12},
        {"quarter turn.avif", samples::EncodeAvif(raster, 1, 0), 12},
        {"by libheif.avif", samples::EncodeHeif(raster, true), 12},
        {"plain.heic", samples::EncodeHeif(raster, false), 12},
        {"plain.jxl", samples::EncodeJxl(raster), 4},
    };
    for (const auto& [name, bytes, kept] : files) {
        SCOPED_TRACE(name);
        const std::string path = folder.File(name);
        Write(path, bytes);
        const Bitmap loaded = LoadPicture(path);
        EXPECT_EQ(ReadPictureSize(path), (Size{loaded.Width(), loaded.Height()}));
        const std::string cut = folder.File(std::string("cut ") + name);
        Write(cut, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept)));
        ExpectOwnPhrases([&] { ReadPictureSize(cut); }, cut);
    }
    // The table holds turned pictures indeed.
    EXPECT_EQ(ReadPictureSize(folder.File("turned.webp")), (Size{23, 37}));
    EXPECT_EQ(ReadPictureSize(folder.File("block beyond the screen.gif")), (Size{47, 28}));
    EXPECT_EQ(ErrorOf([&] { ReadPictureSize(folder.File("missing.png")); }),
              Fill(messages::kFileMissing, std::vector<std::string>{folder.File("missing.png")}));
}

}  // namespace
}  // namespace imaging
