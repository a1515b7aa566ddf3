// kelvane-render run as a separate program, as benchmarks and scripts use it, in the locale's
// language.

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
#include "support/japanese_text.h"
#include "support/temporary_folder.h"

namespace {

using testsupport::HasJapanese;
using testsupport::TemporaryFolder;

// What one finished run left behind: Run fills it from the wait status and the two redirected
// streams. It holds copies, so it stays valid after the next run overwrites the files.
struct Outcome {
    // Real exit codes lie between 0 and 255, so -1 cannot be mistaken for one.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, the same as an empty file. Images go through
// here too: text mode changes no bytes on POSIX systems.
std::string Slurp(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// GoogleTest builds a new fixture object for each test, so the three input pictures are written
// afresh and no test relies on what another one left.
class KelvaneRenderTest : public ::testing::Test {
protected:
    KelvaneRenderTest() {
        const auto picture = samples::PhotoPattern(64, 48);
        const auto bytes = samples::EncodeJpeg(picture);
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before any run of the tool opens it.
        std::ofstream(folder_.File("photo.jpg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        imaging::WriteBmpFile(picture, folder_.File("picture.bmp"));
        imaging::WriteBmpFile(samples::NoisePattern(5, 5), folder_.File("back.bmp"));
    }

    // Arguments are file names in the test's folder or plain words: no quoting needed. The locale
    // is the tests' own (Japanese) unless `environment` sets LANG or LANGUAGE.
    Outcome Run(const std::string& arguments, const std::string& environment = "") {
        // env sets the variables for the tool alone and leaves the test process as it was. Several
        // settings separated by spaces work, because the shell splits them into words; an empty
        // string adds none. Both output files have fixed names, so each run replaces the texts of
        // the last and two runs must not overlap.
        const std::string command = "env " + environment + " " + std::string(KELVANE_RENDER) + " " +
                                    arguments + " >" + folder_.File("out.txt") + " 2>" +
                                    folder_.File("err.txt");
        // system waits for the shell to end, so both output files are complete when they are read
        // below. It returns a wait status, which has to be unpacked before it can be compared with
        // an exit code.
        const int status = std::system(command.c_str());
        return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(folder_.File("out.txt")),
                       Slurp(folder_.File("err.txt"))};
    }

    std::string F(const std::string& name) const { return folder_.File(name); }

    // Command lines that fail: usage errors, then pictures that cannot be read. Each writes
    // nothing to x.bmp.
    std::vector<std::string> BadCommandLines() const {
        // The input exists, so a usage error in the list cannot be hidden by a complaint about a
        // missing picture.
        const std::string in = F("photo.jpg");
        const std::string out = F("x.bmp");
        // Each usage error has one thing wrong: "0x10" is a screen 0 wide and 10 high, not a
        // hexadecimal number, "1e3" is not a plain whole number, and "12345G" has six characters
        // but a last one that is no hexadecimal digit. The last three lines are well formed and
        // name files that do not exist; "back.bmp" with ".jpg" added is one of them.
        return {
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
    }

    TemporaryFolder folder_;
};

TEST_F(KelvaneRenderTest, RendersWallpapersPreviewsAndStretches) {
    Outcome o = Run("wallpaper " + F("photo.jpg") + " " + F("wall.bmp") + " --screen 320x200 --mode 0 --fit");
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out, "written\n");
    // The height is the tighter limit: 200 / 48 is less than 320 / 64, so the width becomes 64 ×
    // 200 / 48 = 266.67, rounded to 267.
    EXPECT_EQ(imaging::ReadBmpFile(F("wall.bmp")).Width(), 267);  // 64 x 48 fitted to 320 x 200

    // "direct" means the BMP can serve as it stands, so no output file may appear.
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
    // The result is as wide as the screen, not 64, because the gap fill covers the area around the
    // centred picture.
    EXPECT_EQ(imaging::ReadBmpFile(F("gap.bmp")).Width(), 320);

    o = Run("preview " + F("photo.jpg") + " " + F("preview.bmp") +
            " --screen 1024x768 --mode 0 --desktop 3A6EA5");
    EXPECT_EQ(o.exitCode, 0) << o.err;
    // The size line tells the size of the source picture, not of the preview written beside it.
    EXPECT_EQ(o.out, "サイズ 64 × 48\n");
    const imaging::Bitmap preview = imaging::ReadBmpFile(F("preview.bmp"));
    // The preview has the shape of the screen, not of the picture: at 200 high, 200 × 1024 / 768 =
    // 266.67, rounded to 267.
    EXPECT_EQ(preview.Width(), 267);
    EXPECT_EQ(preview.Height(), 200);
    // The 64 × 48 picture does not reach the corners of a 1024 × 768 screen in centre mode, so the
    // corner shows the desktop colour, its hexadecimal digits read as red, green, blue.
    EXPECT_EQ(preview.Pixel(0, 0), (imaging::Rgb{0x3A, 0x6E, 0xA5}));

    o = Run("stretch " + F("picture.bmp") + " " + F("stretched.bmp") + " 100 7");
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(imaging::ReadBmpFile(F("stretched.bmp")).Height(), 7);
}

TEST_F(KelvaneRenderTest, ReadsEveryPictureFormatTheRightWayUp) {
    const auto picture = samples::PhotoPattern(64, 48);
    const samples::Raster raster = samples::RasterOf(picture);
    // GIF gets a picture of few colours because its colour tables hold at most 256. Only sizes are
    // compared below, so lossy formats need no tolerance. Orientations 6 and 8 are quarter turns,
    // which swap 64 × 48 into 48 × 64.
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
        // Without --fit the picture keeps its own size, so the height tells whether the turn was
        // applied.
        EXPECT_EQ(imaging::ReadBmpFile(F("wall.bmp")).Height(), name.starts_with("sideways") ? 64 : 48);
    }
}

TEST_F(KelvaneRenderTest, BadArgumentsAndPicturesGiveOneLineAndExitCodeOne) {
    const std::string out = F("x.bmp");
    for (const char* environment : {"", "LANG=en_US.UTF-8"}) {  // the tests' Japanese, and English
        for (const std::string& arguments : BadCommandLines()) {
            // The inner brackets matter: they make a std::string first, since two plain character
            // pointers cannot be added.
            SCOPED_TRACE(environment + (" " + arguments));
            const Outcome o = Run(arguments, environment);
            EXPECT_EQ(o.exitCode, 1);
            EXPECT_EQ(o.out, "");
            // This must stop the test on empty output: find would give npos and size() - 1 would
            // wrap round to the same value, so the next check would pass.
            ASSERT_FALSE(o.err.empty());
            // The first newline is also the last character, which means exactly one line, properly
            // ended.
            EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_EQ(o.err.rfind("kelvane-render: ", 0), 0U) << o.err;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

// The tool speaks the program's language for the locale: English where the locale asks for it,
// Japanese, exactly as ever, everywhere else.
TEST_F(KelvaneRenderTest, SpeaksEnglishWhereTheLocaleAsksForItAndJapaneseElsewhere) {
    // The French case has no French text to show and reaches English through the LANGUAGE list.
    // The missing-file message is a std::string because it holds a path known only at run time.
    const struct {
        const char* environment;
        const char* usage;  // how --help begins
        const char* unknownOption;
        std::string missingFile;
        const char* size;
    } cases[] = {
        {"LANG=en_US.UTF-8", "Usage:\n  kelvane-render wallpaper INPUT OUTPUT.bmp --screen WIDTHxHEIGHT",
         "kelvane-render: Unknown option “--colour”\n",
         "kelvane-render: Cannot find the file “" + F("no.jpg") + "”\n", "Size 64 × 48\n"},
        {"LANG=fr_FR.UTF-8 LANGUAGE=fr:en", "Usage:\n", "kelvane-render: Unknown option “--colour”\n",
         "kelvane-render: Cannot find the file “" + F("no.jpg") + "”\n", "Size 64 × 48\n"},
        {"LANG=ja_JP.UTF-8", "使い方:\n  kelvane-render wallpaper 入力 出力.bmp --screen 幅x高さ",
         "kelvane-render: 不明なオプション「--colour」です\n",
         "kelvane-render: ファイル「" + F("no.jpg") + "」が見つかりません\n", "サイズ 64 × 48\n"},
        {"LANG=C", "使い方:\n  kelvane-render wallpaper 入力 出力.bmp --screen 幅x高さ",
         "kelvane-render: 不明なオプション「--colour」です\n",
         "kelvane-render: ファイル「" + F("no.jpg") + "」が見つかりません\n", "サイズ 64 × 48\n"},
    };
    // The reference for the LANG=C case, which must give the same usage byte for byte.
    const std::string japaneseUsage = Run("--help", "LANG=ja_JP.UTF-8").out;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        const Outcome help = Run("--help", c.environment);
        EXPECT_EQ(help.out.rfind(c.usage, 0), 0U) << help.out;
        if (help.out.starts_with("使い方")) {
            EXPECT_EQ(help.out, japaneseUsage);  // the whole usage, not only its start
        }
        // Neither a.jpg nor b.bmp has been created, so the exact match also shows that options are
        // checked before the input is opened.
        EXPECT_EQ(Run("wallpaper a.jpg b.bmp --colour", c.environment).err, c.unknownOption);
        EXPECT_EQ(Run("stretch " + F("no.jpg") + " " + F("x.bmp") + " 10 10", c.environment).err,
                  c.missingFile);
        const Outcome preview = Run("preview " + F("photo.jpg") + " " + F("preview.bmp") +
                                        " --screen 1024x768 --mode 0 --desktop 3A6EA5",
                                    c.environment);
        EXPECT_EQ(preview.out, c.size) << preview.err;
    }
}

// Under an English locale nothing the tool says is left in Japanese: its usage, each usage error,
// each error on a picture (a cut one included) and the size line.
TEST_F(KelvaneRenderTest, ItsEnglishHoldsNoJapanese) {
    const std::string english = "LANG=en_US.UTF-8";
    std::ofstream(F("cut.jpg"), std::ios::binary) << Slurp(F("photo.jpg")).substr(0, 400);
    std::vector<std::string> commandLines = BadCommandLines();
    commandLines.push_back("--help");
    commandLines.push_back("wallpaper " + F("cut.jpg") + " " + F("x.bmp") + " --screen 10x10 --mode 0");
    commandLines.push_back("preview " + F("photo.jpg") + " " + F("p.bmp") +
                           " --screen 10x10 --mode 0 --desktop 000000");
    // Successes and failures share this loop, so both streams are joined and exit codes are left
    // to the other tests.
    for (const std::string& arguments : commandLines) {
        SCOPED_TRACE(arguments);
        const Outcome o = Run(arguments, english);
        const QString said = QString::fromStdString(o.out + o.err);
        // Silence would pass the next check, so some output is required first.
        EXPECT_FALSE(said.trimmed().isEmpty());
        // Messages quote paths, so the temporary folder's own path must hold no Japanese either.
        EXPECT_FALSE(HasJapanese(said)) << said.toStdString();
    }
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
    // FF DA is the JPEG marker that starts the picture data. Cutting relative to it keeps the
    // headers whole: with the marker at 600 in a file of 1400 bytes, 1000 bytes would be kept.
    const std::size_t scan = std::string(bytes.begin(), bytes.end()).find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    std::ofstream(F("cut.jpg"), std::ios::binary)  // half way through the picture data
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(scan + (bytes.size() - scan) / 2));
    const Outcome cut = Run("wallpaper " + F("cut.jpg") + " " + F("x.bmp") + " --screen 10x10 --mode 0");
    EXPECT_EQ(cut.exitCode, 1);
    const std::string own = "kelvane-render: JPEG ファイル「" + F("cut.jpg") +
                            "」を読み込めません: " + imaging::messages::kTruncated + "\n";
    // Guards the subtraction below, which would wrap round if the output were shorter than the
    // expected line.
    ASSERT_GE(cut.err.size(), own.size());
    EXPECT_EQ(cut.err.substr(cut.err.size() - own.size()), own) << cut.err;
    // The library's line comes first and names the file; the tool's own message is the last line.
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
    // A shell that replaced itself with the tool passes the signal on and fails here; one that
    // waited for it returns 128 plus the signal number, which the next check catches.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string error = Slurp(F("err.txt"));
    EXPECT_NE(error.find(F("old.bmp")), std::string::npos) << error;
    EXPECT_EQ(Slurp(F("old.bmp")), before);
}

}  // namespace
