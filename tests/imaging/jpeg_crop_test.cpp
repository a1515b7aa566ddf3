// A JPEG decoded only where CropToScreen keeps it gives the bytes of decoding it whole and then
// cropping, for every chroma subsampling, grey and CMYK, baseline and progressive, odd sizes and
// crops that start anywhere within a block; and it fails as the whole decode does.

#include "imaging/codecs/jpeg_crop.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "imaging/codecs/jpeg_decoder.h"
#include "imaging/geometry/screen_fit.h"
#include "imaging/imaging_error.h"
#include "samples/jpeg_encoder.h"
#include "samples/patterns.h"
#include "support/temporary_folder.h"

namespace imaging {
namespace {

struct Form {
    const char* name;
    samples::JpegForm form;
};

const Form kForms[] = {
    {"4:2:0", {}},
    {"4:4:4", {.fullChroma = true}},
    {"4:2:2", {.lumaH = 2, .lumaV = 1}},
    {"4:4:0", {.lumaH = 1, .lumaV = 2}},
    {"4:1:1", {.lumaH = 4, .lumaV = 1}},
    {"grey", {.grey = true}},
    {"cmyk", {.cmyk = true}},
    {"4:2:0 progressive", {.progressive = true}},
    {"4:2:2 progressive", {.progressive = true, .lumaH = 2, .lumaV = 1}},
};

class JpegCropTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = folder_.File(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    testsupport::TemporaryFolder folder_;
};

TEST_F(JpegCropTest, GivesTheBytesOfCroppingTheWholeDecode) {
    // Odd sizes; screens that cut both sides, one side only, or nothing, so the crops start at
    // offsets that are and are not on block boundaries.
    const Size pictures[] = {{301, 237}, {250, 163}};
    const Size screens[] = {{97, 61}, {120, 200}, {400, 50}, {64, 64}, {301, 237}};
    int file = 0;
    for (const Form& form : kForms) {
        for (const Size picture : pictures) {
            std::string name = "p";  // appended: GCC 12 at -O3 misreads "p" + ... as an overlapping copy
            name += std::to_string(file++);
            name += ".jpg";
            const std::string path = Write(
                name,
                samples::EncodeJpeg(samples::PhotoPattern(picture.width, picture.height, 5), form.form));
            const Bitmap whole = ReadJpegFile(path);
            for (const Size screen : screens) {
                for (const DisplayMode mode : {DisplayMode::Centre, DisplayMode::Tile, DisplayMode::None}) {
                    SCOPED_TRACE(::testing::Message() << form.name << " " << picture.width << "x"
                                                      << picture.height << " on " << screen.width << "x"
                                                      << screen.height << " mode " << static_cast<int>(mode));
                    Bitmap expected = whole;
                    CropToScreen(expected, screen, mode);
                    const CroppedPicture got = ReadJpegFileCropped(path, screen, mode);
                    EXPECT_EQ(got.loaded, picture);
                    EXPECT_TRUE(got.picture == expected);
                }
            }
        }
    }
}

TEST_F(JpegCropTest, FailsAsTheWholeDecodeDoes) {
    std::vector<std::uint8_t> bytes = samples::EncodeJpeg(samples::PhotoPattern(200, 150, 1));
    const std::string missing = folder_.File("missing.jpg");
    const std::string notJpeg = Write("not.jpg", {'B', 'M', 0, 0});
    // Below the kept part: a marker in the data fails the whole decode when it reads the end;
    // damaged data without one is only a warning.
    std::vector<std::uint8_t> marked = bytes;
    marked[marked.size() * 9 / 10] = 0xFF;
    marked[marked.size() * 9 / 10 + 1] = 0xF6;
    const std::string strayMarker = Write("stray-marker.jpg", marked);
    std::vector<std::uint8_t> damaged = bytes;
    for (std::size_t i = damaged.size() * 9 / 10; i < damaged.size() * 9 / 10 + 40; ++i) damaged[i] = 0x5A;
    const std::string damagedBelow = Write("damaged-below.jpg", damaged);
    // Cut in the middle, or in the rows below the kept part: refused, however little is kept.
    const std::vector<std::uint8_t> whole = bytes;
    bytes.resize(whole.size() / 2);
    const std::string truncated = Write("truncated.jpg", bytes);
    bytes.assign(whole.begin(), whole.end() - 40);
    const std::string cutBelow = Write("cut-below.jpg", bytes);
    bytes.insert(bytes.end(), {0xFF, 0xD9});  // and then ended as if whole
    const std::string cutAndEnded = Write("cut-and-ended.jpg", bytes);
    for (const std::string& path : {missing, notJpeg, strayMarker, truncated, cutBelow, cutAndEnded}) {
        std::string whole;
        std::string cropped;
        try {
            ReadJpegFile(path);
        } catch (const ImagingError& error) {
            whole = error.what();
        }
        try {
            ReadJpegFileCropped(path, Size{50, 40}, DisplayMode::Centre);
        } catch (const ImagingError& error) {
            cropped = error.what();
        }
        EXPECT_FALSE(whole.empty()) << path;
        EXPECT_EQ(cropped, whole) << path;
    }
    Bitmap expected = ReadJpegFile(damagedBelow);
    CropToScreen(expected, Size{50, 40}, DisplayMode::Centre);
    EXPECT_TRUE(ReadJpegFileCropped(damagedBelow, Size{50, 40}, DisplayMode::Centre).picture == expected);
}

}  // namespace
}  // namespace imaging
