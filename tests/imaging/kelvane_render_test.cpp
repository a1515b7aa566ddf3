// kelvane-render run as a separate program, as benchmarks and scripts use it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "imaging/codecs/bmp_reader.h"
#include "imaging/codecs/bmp_writer.h"
#include "imaging/imaging_messages.h"
#include "samples/jpeg_encoder.h"
#include "samples/patterns.h"
#include "samples/picture_encoders.h"
#include "support/temporary_folder.h"

namespace {

using testsupport::TemporaryFolder;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string Slurp(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class KelvaneRenderTest : public ::testing::Test {
protected:
    KelvaneRenderTest() {
        const auto picture = samples::PhotoPattern(64, 48);
        const auto bytes = samples::EncodeJpeg(picture);
        std::ofstream(folder_.File("photo.jpg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        imaging::WriteBmpFile(picture, folder_.File("picture.bmp"));
        imaging::WriteBmpFile(samples::NoisePattern(5, 5), folder_.File("back.bmp"));
    }

    // Arguments are file names in the test's folder or plain words: no quoting needed.
    Outcome Run(const std::string& arguments) {
        const std::string command = std::string(KELVANE_RENDER) + " " + arguments + " >" +
                                    folder_.File("out.txt") + " 2>" + folder_.File("err.txt");
        const int status = std::system(command.c_str());
        return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(folder_.File("out.txt")),
                       Slurp(folder_.File("err.txt"))};
    }

    std::string F(const std::string& name) const { return folder_.File(name); }

    TemporaryFolder folder_;
};

TEST_F(KelvaneRenderTest, RendersWallpapersPreviewsAndStretches) {
    Outcome o = Run("wallpaper " + F("photo.jpg") + " " + F("wall.bmp") + " --screen 320x200 --mode 0 --fit");
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out, "written\n");
    EXPECT_EQ(imaging::ReadBmpFile(F("wall.bmp")).Width(), 267);  // 64 x 48 fitted to 320 x 200

    o = Run("wallpaper " + F("picture.bmp") + " " + F("direct.bmp") + " --screen 320x200 --mode 1");
    EXPECT_EQ(o.out, "direct\n");
    EXPECT_FALSE(std::filesystem::exists(F("direct.bmp")));

    // Gap fill counts only in centre mode.
    o = Run("wallpaper " + F("picture.bmp") + " " + F("gap.bmp") + " --screen 320x200 --mode 2 --gap-fill " +
            F("back.bmp"));
    EXPECT_EQ(o.out, "direct\n");
    o = Run("wallpaper " + F("picture.bmp") + " " + F("gap.bmp") + " --screen 320x200 --mode 0 --gap-fill " +
            F("back.bmp"));
    EXPECT_EQ(o.out, "written\n");
    EXPECT_EQ(imaging::ReadBmpFile(F("gap.bmp")).Width(), 320);

    o = Run("preview " + F("photo.jpg") + " " + F("preview.bmp") +
            " --screen 1024x768 --mode 0 --desktop 3A6EA5");
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out, "サイズ 64 × 48\n");
    const imaging::Bitmap preview = imaging::ReadBmpFile(F("preview.bmp"));
    EXPECT_EQ(preview.Width(), 267);
    EXPECT_EQ(preview.Height(), 200);
    EXPECT_EQ(preview.Pixel(0, 0), (imaging::Rgb{0x3A, 0x6E, 0xA5}));

    o = Run("stretch " + F("picture.bmp") + " " + F("stretched.bmp") + " 100 7");
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(imaging::ReadBmpFile(F("stretched.bmp")).Height(), 7);
}

TEST_F(KelvaneRenderTest, ReadsEveryPictureFormatTheRightWayUp) {
    const auto picture = samples::PhotoPattern(64, 48);
    const samples::Raster raster = samples::RasterOf(picture);
    const std::pair<std::string, std::vector<std::uint8_t>> files[] = {
        {"a.png", samples::EncodePng(raster)},
        {"a.webp", samples::EncodeWebp(raster)},
        {"a.gif", samples::EncodeGif(samples::FewColoursPattern(64, 48, 100))},
        {"a.tif", samples::EncodeTiff(raster)},
        {"a.heic", samples::EncodeHeif(raster, false)},
        {"a.avif", samples::EncodeHeif(raster, true)},
        {"a.jxl", samples::EncodeJxl(raster)},
        {"sideways.tif", samples::EncodeTiff(raster, {.orientation = 6})},
        {"sideways.jpg", samples::WithJpegOrientation(samples::EncodeJpeg(picture), 8)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        std::ofstream(F(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        Outcome o = Run("preview " + F(name) + " " + F("preview.bmp") +
                        " --screen 1024x768 --mode 0 --desktop 000000");
        EXPECT_EQ(o.exitCode, 0) << o.err;
        EXPECT_EQ(o.out, name.starts_with("sideways") ? "サイズ 48 × 64\n" : "サイズ 64 × 48\n");
        o = Run("wallpaper " + F(name) + " " + F("wall.bmp") + " --screen 320x200 --mode 0");
        EXPECT_EQ(o.out, "written\n");
        EXPECT_EQ(imaging::ReadBmpFile(F("wall.bmp")).Height(), name.starts_with("sideways") ? 64 : 48);
    }
}

TEST_F(KelvaneRenderTest, BadArgumentsAndPicturesGiveOneLineAndExitCodeOne) {
    const std::string in = F("photo.jpg");
    const std::string out = F("x.bmp");
    const std::string cases[] = {
        "",
        "paint " + in + " " + out,
        "wallpaper " + in + " --screen 10x10 --mode 0",
        "wallpaper " + in + " " + out + " --mode 0",
        "wallpaper " + in + " " + out + " --screen 10x --mode 0",
        "wallpaper " + in + " " + out + " --screen 0x10 --mode 0",
        "wallpaper " + in + " " + out + " --screen 10x10 --mode 3",
        "wallpaper " + in + " " + out + " --screen 10x10 --mode",
        "wallpaper " + in + " " + out + " --screen 10x10 --mode 0 --colour",
        "preview " + in + " " + out + " --screen 10x10 --mode 0",
        "preview " + in + " " + out + " --screen 10x10 --mode 0 --desktop 12345G",
        "stretch " + in + " " + out + " 10",
        "stretch " + in + " " + out + " 0 10",
        "stretch " + in + " " + out + " 10 1e3",
        "stretch " + F("missing.jpg") + " " + out + " 10 10",
        "wallpaper " + F("back.bmp") + ".jpg " + out + " --screen 10x10 --mode 0",
        "wallpaper " + in + " " + out + " --screen 10x10 --mode 0 --gap-fill " + F("missing.bmp"),
    };
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments);
        const Outcome o = Run(arguments);
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_EQ(o.out, "");
        ASSERT_FALSE(o.err.empty());
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
        EXPECT_EQ(o.err.rfind("kelvane-render: ", 0), 0U) << o.err;
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

// The usage names every format read; a picture whose data ends early is refused with exit code 1,
// the reason in Japanese, and libjpeg's own words only on a line of their own for those who debug.
TEST_F(KelvaneRenderTest, UsageNamesEveryFormatAndACutPictureIsRefused) {
    const Outcome help = Run("--help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* format : {"BMP", "JPEG", "PNG", "WebP", "GIF", "TIFF", "HEIF/HEIC", "AVIF", "JPEG XL"}) {
        EXPECT_NE(help.out.find(format), std::string::npos) << format;
    }
    const auto bytes = samples::EncodeJpeg(samples::PhotoPattern(64, 48));
    const std::size_t scan = std::string(bytes.begin(), bytes.end()).find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    std::ofstream(F("cut.jpg"), std::ios::binary)  // half way through the picture data
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(scan + (bytes.size() - scan) / 2));
    const Outcome cut = Run("wallpaper " + F("cut.jpg") + " " + F("x.bmp") + " --screen 10x10 --mode 0");
    EXPECT_EQ(cut.exitCode, 1);
    const std::string own = "kelvane-render: JPEG ファイル「" + F("cut.jpg") +
                            "」を読み込めません: " + imaging::messages::kTruncated + "\n";
    ASSERT_GE(cut.err.size(), own.size());
    EXPECT_EQ(cut.err.substr(cut.err.size() - own.size()), own) << cut.err;
    EXPECT_EQ(cut.err.rfind("libjpeg: " + F("cut.jpg") + ": ", 0), 0U) << cut.err;
    EXPECT_FALSE(std::filesystem::exists(F("x.bmp")));
}

// A file-size limit stops the write part way: the program reports it, naming the file, and ends
// with code 1 (not killed by SIGXFSZ); the file that was there stays whole.
TEST_F(KelvaneRenderTest, AFileSizeLimitIsAnErrorThatLeavesTheOldFile) {
    imaging::WriteBmpFile(samples::NoisePattern(5, 5), F("old.bmp"));
    const std::string before = Slurp(F("old.bmp"));
    // ulimit -f counts blocks of 512 bytes in sh; the new file needs about 360 KB.
    const std::string command = "ulimit -f 64; " + std::string(KELVANE_RENDER) + " stretch " +
                                F("photo.jpg") + " " + F("old.bmp") + " 400 300 2>" + F("err.txt");
    const int status = std::system(("sh -c '" + command + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string error = Slurp(F("err.txt"));
    EXPECT_NE(error.find(F("old.bmp")), std::string::npos) << error;
    EXPECT_EQ(Slurp(F("old.bmp")), before);
}

}  // namespace
