/*
 * Checks the JPEG decoder's pixels, its agreement between memory and file input, and its refusals.
 * Pixels are compared loosely with the source picture, since JPEG loses detail, and exactly with
 * libjpeg's own decode of the same bytes. Damaged input must raise an ImagingError naming the
 * file; for cut picture data this is also required of the loading, preview and wallpaper calls
 * that reach a JPEG by its path. Tests that need real files write them into a temporary folder
 * held for the length of the test.
 */
#include "imaging/codecs/jpeg_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <vector>

// clang-format off
#include <jpeglib.h>  // after <cstdio>
// clang-format on

#include "imaging/codecs/picture_loader.h"
#include "imaging/imaging_error.h"
#include "imaging/imaging_messages.h"
#include "imaging/render/render.h"
#include "samples/jpeg_encoder.h"
#include "samples/patterns.h"
#include "support/temporary_folder.h"

namespace imaging {
namespace {

const std::string kName = "/写真/テスト.jpg";

// Takes the maximum over the bytes, not an average, so a single wrong channel shows. The bytes are
// promoted to int before the subtraction, so negative differences survive until abs. Only the size
// of a bounds the loops: b must be at least as large.
int LargestDifference(const Bitmap& a, const Bitmap& b) {
    int largest = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (std::size_t i = 0; i < a.RowBytes(); ++i) {
            largest = std::max(largest, std::abs(a.Row(y)[i] - b.Row(y)[i]));
        }
    }
    return largest;
}

// libjpeg's own decode with its default output (RGB, or one grey byte), turned into blue,
// green, red afterwards: what the decoder must give, whichever order it asks libjpeg for.
Bitmap LibjpegRgbReversed(const std::vector<std::uint8_t>& file) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    // The standard handler ends the process on a fatal error, so this helper must be given valid
    // files only.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    Bitmap picture(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    // Three bytes a pixel is also enough for grey rows, which use one.
    std::vector<JSAMPLE> row(static_cast<std::size_t>(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline; afterwards
        // it would give the next row.
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (int x = 0; x < picture.Width(); ++x) {
            const auto i = static_cast<std::size_t>(x);
            picture.SetPixel(x, y,
                             info.output_components == 1 ? Rgb{row[i], row[i], row[i]}
                                                         : Rgb{row[3 * i], row[3 * i + 1], row[3 * i + 2]});
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return picture;
}

std::string ErrorOf(const std::vector<std::uint8_t>& file) {
    try {
        DecodeJpeg(file, kName);
    } catch (const ImagingError& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(JpegDecoderTest, DecodesColourGreyAndProgressiveAtFullSize) {
    const Bitmap picture = samples::PhotoPattern(61, 35, 4);
    // Quality 100 and chroma at full resolution leave little loss, which is why a bound as tight
    // as 8 levels can hold. Lower quality or halved chroma would call for a looser one.
    const Bitmap colour =
        DecodeJpeg(samples::EncodeJpeg(picture, {.quality = 100, .fullChroma = true}), kName);
    ASSERT_EQ(colour.Width(), 61);
    ASSERT_EQ(colour.Height(), 35);
    EXPECT_LE(LargestDifference(colour, picture), 8);  // BGR order: a swap would be far off

    const Bitmap progressive = DecodeJpeg(
        samples::EncodeJpeg(picture, {.quality = 100, .progressive = true, .fullChroma = true}), kName);
    EXPECT_LE(LargestDifference(progressive, picture), 8);

    const Bitmap grey = DecodeJpeg(samples::EncodeJpeg(picture, {.quality = 100, .grey = true}), kName);
    ASSERT_EQ(grey.Width(), 61);
    for (int y = 0; y < grey.Height(); ++y) {
        for (int x = 0; x < grey.Width(); ++x) {
            const Rgb p = grey.Pixel(x, y);
            ASSERT_TRUE(p.red == p.green && p.green == p.blue) << x << "," << y;
            ASSERT_NEAR(p.green, picture.Pixel(x, y).green, 4) << x << "," << y;
        }
    }
}

TEST(JpegDecoderTest, GivesLibjpegsOwnPixelsInBlueGreenRedOrder) {
    const Bitmap picture = samples::PhotoPattern(203, 77, 8);
    const struct {
        const char* name;
        samples::JpegForm form;
    } forms[] = {
        {"4:2:0", {.quality = 85}},
        {"4:4:4", {.quality = 85, .fullChroma = true}},
        {"progressive", {.quality = 85, .progressive = true}},
        {"grey", {.quality = 85, .grey = true}},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.name);
        const std::vector<std::uint8_t> file = samples::EncodeJpeg(picture, f.form);
        // Both sides decode the same bytes, so the loss at quality 85 cancels out and equality
        // must be exact. A decoder setting that alters pixels, such as another chroma upsampling
        // or inverse transform, would show here.
        EXPECT_TRUE(DecodeJpeg(file, kName) == LibjpegRgbReversed(file));
    }
}

TEST(JpegDecoderTest, ReadingTheFileGivesTheBytesOfDecodingItInMemory) {
    testsupport::TemporaryFolder folder;
    const std::vector<std::uint8_t> whole = samples::EncodeJpeg(samples::PhotoPattern(300, 200, 6));
    // Without its end marker: both sources end the data the same way.
    const std::vector<std::uint8_t> unended(whole.begin(), whole.end() - 2);
    for (const auto* bytes : {&whole, &unended}) {
        const std::string path = folder.File(bytes == &whole ? "whole.jpg" : "unended.jpg");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before ReadJpegFile opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        EXPECT_TRUE(ReadJpegFile(path) == DecodeJpeg(*bytes, path)) << path;
    }
}

TEST(JpegDecoderTest, InvertedCmykBecomesRgb) {
    const Bitmap picture = samples::PhotoPattern(16, 16, 2);
    const Bitmap decoded = DecodeJpeg(samples::EncodeJpeg(picture, {.quality = 100, .cmyk = true}), kName);
    // Reading the ink values the wrong way round would swap light and dark, a difference far
    // beyond 8 levels.
    EXPECT_LE(LargestDifference(decoded, picture), 8);
}

TEST(JpegDecoderTest, DamagedFilesGiveTheFileNameNotACrash) {
    const std::vector<std::uint8_t> good = samples::EncodeJpeg(samples::PhotoPattern(40, 30));
    std::vector<std::uint8_t> garbage(500);
    for (std::size_t i = 0; i < garbage.size(); ++i) {
        // Fixed arithmetic gives the same bytes on each run. They begin 11, 48, not with the JPEG
        // start marker 0xFF, 0xD8.
        garbage[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    std::vector<std::uint8_t> wrongStart = good;
    wrongStart[1] = 0xD9;  // starts with the end-of-image marker
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
    } cases[] = {
        {"empty", {}},
        {"start marker only", {0xFF, 0xD8}},
        {"cut inside the headers", std::vector<std::uint8_t>(good.begin(), good.begin() + 100)},
        {"garbage", garbage},
        {"a BMP", {'B', 'M', 0, 0, 0, 0}},
        {"wrong start marker", wrongStart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = ErrorOf(c.file);
        EXPECT_NE(message.find("JPEG ファイル「" + kName + "」を読み込めません"), std::string::npos)
            << message;
    }
}

// Picture data that ends before the last row (libjpeg would fill the rest with grey) is refused
// on every path a JPEG takes: decoded whole, streamed into the resampler, decoded only where a
// screen crop keeps it, previewed and applied; so is a progressive picture cut between two scans,
// whose rows have come but coarse. Only a missing end marker, after every row, is not.
TEST(JpegDecoderTest, PictureDataEndingBeforeTheLastRowIsRefusedOnEveryPath) {
    testsupport::TemporaryFolder folder;
    const Bitmap picture = samples::PhotoPattern(96, 80);
    const std::string converted = folder.File("Kelvane.bmp");
    RenderSettings settings;
    settings.screen = Size{40, 30};
    const std::pair<const char*, std::function<void(const std::string&)>> paths[] = {
        {"whole", [](const std::string& p) { LoadPicture(p); }},
        {"streamed",
         [](const std::string& p) { LoadPictureStretched(p, [](Size) {
                                        return Size{33, 21};
                                    }); }},
        {"cropped",
         [](const std::string& p) {
             // Centring 30 rows in 80 keeps rows 25 to 54, so data missing near the end belongs to
             // rows the crop discards. The cut must be noticed all the same.
             LoadPictureCropped(p, Size{40, 30}, DisplayMode::Centre);
         }},
        {"preview", [&](const std::string& p) { RenderPreview(p, settings, Rgb{}); }},
        {"apply", [&](const std::string& p) { RenderWallpaper(p, converted, settings); }},
    };
    for (const bool progressive : {false, true}) {
        const std::vector<std::uint8_t> whole =
            samples::EncodeJpeg(picture, {.quality = 95, .progressive = progressive});
        // The last two bytes are the end marker, so dropping 40 also removes the 38 bytes before
        // it, while dropping 2 loses no picture data.
        std::vector<std::pair<const char*, std::size_t>> cuts = {
            {"half", whole.size() / 2},
            {"inside the last rows", whole.size() - 40},
            {"only the end marker missing", whole.size() - 2},
        };
        if (progressive) {
            // Every row has come, but coarse: the last scan would refine them.
            const std::uint8_t scanStart[] = {0xFF, 0xDA};
            // Within compressed data a 0xFF byte is followed by a zero or a restart marker, so the
            // last 0xFF, 0xDA pair is the header of the final scan. Cutting in front of it leaves
            // the earlier scans complete.
            const auto lastScan = std::find_end(whole.begin(), whole.end(), scanStart, scanStart + 2);
            ASSERT_NE(lastScan, whole.begin() + 2);
            cuts.emplace_back("between two scans", static_cast<std::size_t>(lastScan - whole.begin()));
        }
        for (const auto& [cut, size] : cuts) {
            const std::string path = folder.File("cut.jpg");
            const std::vector<std::uint8_t> bytes(whole.begin(),
                                                  whole.begin() + static_cast<std::ptrdiff_t>(size));
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            // True for just one of the cuts. There the loaders must succeed; for the others they
            // must throw. The two checks on this flag below cover both directions, a silent
            // success and an unwanted error.
            const bool whole_rows = size == whole.size() - 2;
            for (const auto& [name, load] : paths) {
                SCOPED_TRACE(testing::Message()
                             << (progressive ? "progressive, " : "baseline, ") << cut << ", " << name);
                try {
                    load(path);
                    EXPECT_TRUE(whole_rows) << "no error";
                } catch (const ImagingError& error) {
                    EXPECT_FALSE(whole_rows) << error.what();
                    // The apply path also has an output file, yet the error must name the picture
                    // being read, and the reason must be the same text whichever path was taken.
                    EXPECT_EQ(error.File(), path);
                    EXPECT_STREQ(error.Reason().text, messages::kTruncated);
                }
            }
            if (whole_rows) {
                // The expected side decodes the complete bytes, not the cut ones, so this shows
                // that the missing marker costs no pixel rather than merely that two decodes of
                // the cut file agree.
                EXPECT_TRUE(ReadJpegFile(path) == DecodeJpeg(whole, path));
            }
        }
    }
}

TEST(JpegDecoderTest, RefusesPicturesBeyondTheLimitBeforeDecoding) {
    const std::vector<std::uint8_t> file = samples::EncodeJpeg(samples::PhotoPattern(40, 30));
    try {
        // Neither side exceeds 1,000, but 40 x 30 is 1,200 pixels, so the limit applies to the
        // area. The message must give the dimensions.
        DecodeJpeg(file, kName, 1000);
        FAIL() << "no error";
    } catch (const ImagingError& error) {
        EXPECT_NE(std::string(error.what()).find("40 × 30"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace imaging
