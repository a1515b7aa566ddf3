// A JPEG decoded straight into the resampler (ReadJpegFileStretched, and through it the
// wallpaper and preview renders) gives the bytes of decoding it whole and then resizing it with
// the plain SmoothStretch, on every path the CPU dispatch can take, with the decoder on the same
// thread or on a second one.

#include "imaging/codecs/jpeg_stretch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "every_path.h"
#include "imaging/codecs/jpeg_decoder.h"
#include "imaging/imaging_error.h"
#include "imaging/resample/cpu_dispatch.h"
#include "imaging/resample/smooth_stretch_plain.h"
#include "samples/jpeg_encoder.h"
#include "samples/patterns.h"
#include "support/temporary_folder.h"

namespace imaging {
namespace {

using imaging_tests::Path;

class JpegStretchTest : public ::testing::TestWithParam<Path> {
protected:
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = folder_.File(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    void ExpectPlainBytes(const std::string& path, Size target) {
        SCOPED_TRACE(::testing::Message() << path << " -> " << target.width << "x" << target.height);
        Bitmap expected = ReadJpegFile(path);
        const Size size{expected.Width(), expected.Height()};
        SmoothStretchPlain(expected, target.width, target.height);
        const ImagingOverride force(GetParam().simd, GetParam().threads);
        Size seen{};
        const StretchedPicture got = ReadJpegFileStretched(path, [&](Size loaded) {
            seen = loaded;
            return target;
        });
        EXPECT_EQ(seen.width, size.width);
        EXPECT_EQ(seen.height, size.height);
        EXPECT_EQ(got.loaded.width, size.width);
        EXPECT_EQ(got.loaded.height, size.height);
        EXPECT_TRUE(got.picture == expected);
    }

    testsupport::TemporaryFolder folder_;
};

TEST_P(JpegStretchTest, GivesTheBytesOfDecodingWholeThenResizing) {
    // Large enough for the decoder to run on its own thread where two threads are allowed.
    const std::string large = Write("large.jpg", samples::EncodeJpeg(samples::PhotoPattern(1100, 1000, 2)));
    // Both axes, one axis (the rows then pass through the ring unchanged), none, and shrinks of
    // more than 64 source pixels per new pixel.
    const Size targets[] = {{333, 251}, {1500, 400}, {1100, 1000}, {1100, 90}, {1100, 1500},
                            {77, 1000}, {1, 1},      {2000, 1800}, {15, 12}};
    for (const Size target : targets) {
        ExpectPlainBytes(large, target);
    }
    const std::string small = Write("small.jpg", samples::EncodeJpeg(samples::PhotoPattern(61, 35, 3)));
    ExpectPlainBytes(small, {200, 150});
    ExpectPlainBytes(small, {13, 9});
}

TEST_P(JpegStretchTest, EveryColourForm) {
    const Bitmap picture = samples::PhotoPattern(1030, 1020, 4);
    const std::string files[] = {
        Write("grey.jpg", samples::EncodeJpeg(picture, {.quality = 80, .grey = true})),
        Write("progressive.jpg", samples::EncodeJpeg(picture, {.quality = 80, .progressive = true})),
        Write("cmyk.jpg", samples::EncodeJpeg(picture, {.quality = 80, .cmyk = true})),
    };
    for (const std::string& path : files) {
        ExpectPlainBytes(path, {400, 300});
    }
}

TEST_P(JpegStretchTest, FailuresNameTheFile) {
    const ImagingOverride force(GetParam().simd, GetParam().threads);
    std::vector<std::uint8_t> file = samples::EncodeJpeg(samples::PhotoPattern(1100, 1000, 5));
    // A second frame header where the end-of-image marker was: libjpeg stops when it finishes
    // the rows, after the resampler has had them all.
    ASSERT_EQ(file[file.size() - 1], 0xD9);
    file.resize(file.size() - 2);
    const std::uint8_t secondFrame[] = {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00,
                                        0x10, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9};
    file.insert(file.end(), std::begin(secondFrame), std::end(secondFrame));
    const std::string damaged = Write("二つのフレーム.jpg", file);
    // Cut two thirds in: the rows that follow have no data.
    const std::vector<std::uint8_t> whole = samples::EncodeJpeg(samples::PhotoPattern(1030, 1020, 4));
    const std::string cut =
        Write("cut.jpg", {whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 2 / 3)});
    const std::string missing = folder_.File("ない.jpg");
    const std::string tiny = Write("tiny.jpg", samples::EncodeJpeg(samples::PhotoPattern(8, 8, 1)));
    const struct {
        std::string path;
        Size target;
    } cases[] = {
        {damaged, {300, 200}}, {cut, {300, 200}}, {cut, {1030, 1020}}, {missing, {300, 200}}, {tiny, {0, 5}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            ReadJpegFileStretched(c.path, [&](Size) { return c.target; });
            ADD_FAILURE() << "no error";
        } catch (const ImagingError& error) {
            const std::string message = error.what();
            if (c.target.width >= 1) {
                EXPECT_NE(message.find("「" + c.path + "」"), std::string::npos) << message;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, JpegStretchTest, ::testing::ValuesIn(imaging_tests::EveryPath()),
                         imaging_tests::PathName);

}  // namespace
}  // namespace imaging
