/*
 * Checks the BMP decoder from both sides: pictures encoded in many header and pixel forms must
 * come back as expected, and damaged files must raise an ImagingError that names the file. Broad
 * coverage comes from the sample encoder, while small files built byte by byte with InfoHeader and
 * Append pin down results without relying on it. The refusal tests pass their bytes through
 * ErrorOf, which turns the exception into text, and search that text for the name and a fragment
 * of the reason.
 */
#include "imaging/codecs/bmp_reader.h"

#include <gtest/gtest.h>

#include "imaging/imaging_error.h"
#include "samples/bmp_forms.h"
#include "samples/patterns.h"

namespace imaging {
namespace {

using samples::BmpForm;
using samples::Put16;
using samples::Put32;

const std::string kName = "/壁紙/テスト.bmp";

// A decode that succeeds yields a text holding neither the file name nor a reason, so the callers'
// searches fail visibly. Exceptions of other types pass through and fail the test.
std::string ErrorOf(const std::vector<std::uint8_t>& file) {
    try {
        DecodeBmp(file, kName);
    } catch (const ImagingError& error) {
        return error.what();
    }
    return "(no error)";
}

// A file of the given header fields and no pixel data yet; tests patch and extend it.
std::vector<std::uint8_t> InfoHeader(std::int32_t width, std::int32_t height, int bits,
                                     std::uint32_t compression = 0, std::uint32_t colours = 0) {
    std::vector<std::uint8_t> file(54, 0);
    file[0] = 'B';
    file[1] = 'M';
    // The palette sits between the headers (14 + 40 bytes) and the pixels at four bytes an entry,
    // so 2 colours put the pixels at 62. With bit-field masks or an implied palette the count is 0
    // and the caller must patch this offset.
    Put32(file, 10, 54 + 4 * colours);
    Put32(file, 14, 40);
    Put32(file, 18, static_cast<std::uint32_t>(width));
    // A negative height marks a top-down picture; the cast keeps its two's complement bits, so -4
    // is stored as 0xFFFFFFFC. The size fields at 2 and 34 stay zero, and the hand-made files must
    // decode regardless.
    Put32(file, 22, static_cast<std::uint32_t>(height));
    Put16(file, 26, 1);
    Put16(file, 28, static_cast<std::uint16_t>(bits));
    Put32(file, 30, compression);
    Put32(file, 46, colours);
    return file;
}

void Append(std::vector<std::uint8_t>& file, std::initializer_list<std::uint8_t> bytes) {
    file.insert(file.end(), bytes);
}

TEST(BmpReaderTest, ReadsEveryFormItAccepts) {
    const struct {
        const char* name;
        BmpForm form;
        int colours;  // 0: any colour
    } cases[] = {
        {"1 bit", {1, 0}, 2},
        {"4 bits", {4, 0}, 16},
        {"8 bits", {8, 0}, 200},
        {"8 bits top-down", {8, 0, 40, true}, 256},
        {"RLE8", {8, 1}, 40},
        {"RLE4", {4, 2}, 11},
        {"16 bits 5-5-5", {16, 0}, 0},
        {"16 bits 5-6-5 bit fields", {16, 3, 40, false, {0xF800, 0x07E0, 0x001F}}, 0},
        {"16 bits 4-4-4 bit fields, V4 header", {16, 3, 108, false, {0x0F00, 0x00F0, 0x000F}}, 0},
        {"24 bits", {24, 0}, 0},
        {"24 bits top-down", {24, 0, 40, true}, 0},
        {"24 bits V5 header", {24, 0, 124}, 0},
        {"32 bits", {32, 0}, 0},
        {"32 bits bit fields, reversed order", {32, 3, 40, false, {0x0000FF00, 0x00FF0000, 0xFF000000}}, 0},
        {"32 bits 10-10-10 bit fields, 52-byte header",
         {32, 3, 52, true, {0x3FF00000, 0x000FFC00, 0x000003FF}},
         0},
        {"32 bits bit fields, 56-byte header", {32, 3, 56, false, {0x00FF0000, 0x0000FF00, 0x000000FF}}, 0},
        {"OS/2 core 8 bits", {8, 0, 12}, 100},
        {"OS/2 core 24 bits", {24, 0, 12}, 0},
    };
    for (const auto& c : cases) {
        // Rows are padded to four bytes, so the widths matter: 13 pixels of 24 bits take 39 bytes
        // and one of padding, 40 pixels of 8 bits need none, and 13 pixels of 1 bit end inside a
        // byte.
        for (const auto& [width, height] : {std::pair{13, 7}, std::pair{1, 1}, std::pair{40, 3}}) {
            SCOPED_TRACE(::testing::Message() << c.name << " " << width << "x" << height);
            // A picture cannot show more colours than it has pixels: 200 become 91 at 13 x 7 and 1
            // at 1 x 1. A count of 0 stays 0 and selects the noise picture.
            const int colours = std::min(c.colours, width * height);
            const Bitmap picture = c.colours == 0 ? samples::NoisePattern(width, height, 5)
                                                  : samples::FewColoursPattern(width, height, colours, 5);
            const Bitmap decoded = DecodeBmp(samples::EncodeBmpForm(picture, c.form), kName);
            EXPECT_EQ(decoded, samples::AsDecoded(picture, c.form));
        }
    }
}

TEST(BmpReaderTest, ReadsHandMadeFilesBitForBit) {
    // 1 bit, 3 x 2, bottom-up, palette of two entries given by count 0 (= 2^bits).
    std::vector<std::uint8_t> mono = InfoHeader(3, 2, 1);
    // InfoHeader was given no palette count, but a 1-bit file still has two entries: 54 + 2 * 4 =
    // 62.
    Put32(mono, 10, 62);
    Append(mono, {0, 0, 0, 0, 255, 255, 255, 0});  // black, white
    Append(mono, {0b1010'0000, 0, 0, 0});          // bottom row: white black white
    Append(mono, {0b0100'0000, 0, 0, 0});          // top row: black white black
    const Bitmap m = DecodeBmp(mono, kName);
    EXPECT_EQ(m.Pixel(0, 1), (Rgb{255, 255, 255}));
    EXPECT_EQ(m.Pixel(1, 1), (Rgb{0, 0, 0}));
    EXPECT_EQ(m.Pixel(1, 0), (Rgb{255, 255, 255}));

    // 16 bits 5-6-5: pure red, pure green, and blue 1 of 31.
    std::vector<std::uint8_t> masked = InfoHeader(3, 1, 16, 3);
    // Three 32-bit masks follow the header, hence 54 + 12 = 66. Masks and pixels are
    // little-endian: 0x00, 0xF8 is 0xF800, all five red bits. The three pixels take 6 bytes,
    // padded to 8.
    Put32(masked, 10, 66);
    Append(masked, {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0});
    Append(masked, {0x00, 0xF8, 0xE0, 0x07, 0x01, 0x00, 0, 0});
    const Bitmap b = DecodeBmp(masked, kName);
    EXPECT_EQ(b.Pixel(0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(b.Pixel(1, 0), (Rgb{0, 255, 0}));
    // One step of 31 widens to 255 / 31, about 8.2, so 8.
    EXPECT_EQ(b.Pixel(2, 0), (Rgb{0, 0, 8}));

    // RLE8, 4 x 2: on the bottom row a run of three of colour 1, a delta one row up, one pixel
    // of colour 1 at x = 3, the end. What was skipped takes colour 0.
    std::vector<std::uint8_t> rle = InfoHeader(4, 2, 8, 1, 2);
    Append(rle, {10, 20, 30, 0, 40, 50, 60, 0});  // colour 0 (r30 g20 b10), colour 1 (r60 g50 b40)
    Append(rle, {3, 1, 0, 2, 0, 1, 1, 1, 0, 1});
    const Bitmap r = DecodeBmp(rle, kName);
    const Rgb c0{30, 20, 10};
    const Rgb c1{60, 50, 40};
    EXPECT_EQ(r.Pixel(0, 1), c1);
    EXPECT_EQ(r.Pixel(2, 1), c1);
    EXPECT_EQ(r.Pixel(3, 1), c0);  // skipped: palette entry 0
    EXPECT_EQ(r.Pixel(2, 0), c0);
    EXPECT_EQ(r.Pixel(3, 0), c1);

    // RLE4: a run alternates the two nibbles; an absolute run reads them high first.
    std::vector<std::uint8_t> rle4 = InfoHeader(5, 1, 4, 2, 3);
    Append(rle4, {0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0});  // black, red, blue
    // The run 2, 0x12 gives colours 1 and 2. Then 0, 3 announces three literal pixels, nibbles 2,
    // 1 and 0; the fourth nibble is spare, and two data bytes are already an even count, so no
    // padding follows.
    Append(rle4, {2, 0x12, 0, 3, 0x21, 0x00, 0, 1});
    const Bitmap f = DecodeBmp(rle4, kName);
    EXPECT_EQ(f.Pixel(0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(f.Pixel(1, 0), (Rgb{0, 0, 255}));
    EXPECT_EQ(f.Pixel(2, 0), (Rgb{0, 0, 255}));
    EXPECT_EQ(f.Pixel(3, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(f.Pixel(4, 0), (Rgb{0, 0, 0}));
}

// Tries each proper prefix of a file. A cut may still decode, but then the pixels must equal those
// of the full file; otherwise the error must name the file. A partly filled picture returned as a
// success would fail the comparison.
TEST(BmpReaderTest, EveryCutOfAFileFailsCleanlyOrLosesOnlyPadding) {
    const Bitmap picture = samples::FewColoursPattern(13, 5, 9, 3);
    const BmpForm forms[] = {{24, 0},   {4, 0}, {8, 1}, {4, 2}, {32, 3, 124, false, {0xFF0000, 0xFF00, 0xFF}},
                             {8, 0, 12}};
    for (const BmpForm& form : forms) {
        const std::vector<std::uint8_t> whole = samples::EncodeBmpForm(picture, form);
        for (std::size_t length = 0; length < whole.size(); ++length) {
            SCOPED_TRACE(::testing::Message()
                         << form.bitsPerPixel << " bits, compression " << form.compression << ", cut at "
                         << length << " of " << whole.size());
            const std::vector<std::uint8_t> cut(whole.begin(),
                                                whole.begin() + static_cast<std::ptrdiff_t>(length));
            try {
                EXPECT_EQ(DecodeBmp(cut, kName), samples::AsDecoded(picture, form));
            } catch (const ImagingError& error) {
                EXPECT_NE(std::string(error.what()).find("「" + kName + "」"), std::string::npos)
                    << error.what();
            }
        }
    }
}

TEST(BmpReaderTest, RefusesDamagedHeadersWithTheReason) {
    auto withPalette = [](std::vector<std::uint8_t> file) {
        // Adds 1,024 zero bytes for the largest palette and 64 for pixels, so that a small picture
        // is refused for its header field and not for running out of data.
        file.resize(file.size() + 4 * 256 + 64, 0);
        return file;
    };
    // Two sizes probe integer limits: 65536 x 65536 is 2^32, which wraps to 0 in 32 bits, and
    // INT32_MIN has no positive counterpart in 32 bits. Both must still be reported as over the
    // limit.
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        const char* reason;
    } cases[] = {
        {"empty", {}, "BM"},
        {"not a BMP", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "BM"},
        {"file header cut", {'B', 'M', 1, 2, 3}, "途中で切れて"},
        {"huge declared size", withPalette(InfoHeader(100000, 100000, 24)), "268,435,456"},
        {"huge top-down size", withPalette(InfoHeader(65536, -65536, 8, 0, 256)), "上限"},
        {"most negative height", withPalette(InfoHeader(4, INT32_MIN, 24)), "上限"},
        {"zero width", withPalette(InfoHeader(0, 5, 24)), "幅または高さ"},
        {"negative width", withPalette(InfoHeader(-4, 5, 24)), "幅または高さ"},
        {"zero height", withPalette(InfoHeader(4, 0, 24)), "幅または高さ"},
        {"2 bits per pixel", withPalette(InfoHeader(4, 4, 2)), "色数"},
        {"JPEG inside", withPalette(InfoHeader(4, 4, 24, 4)), "圧縮形式"},
        {"RLE8 with 4 bits", withPalette(InfoHeader(4, 4, 4, 1)), "組み合わせ"},
        {"bit fields with 24 bits", withPalette(InfoHeader(4, 4, 24, 3)), "組み合わせ"},
        {"top-down RLE", withPalette(InfoHeader(4, -4, 8, 1)), "RLE"},
        {"pixels cut short", InfoHeader(4, 4, 24), "途中で切れて"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = ErrorOf(c.file);
        EXPECT_NE(message.find("BMP ファイル「" + kName + "」を読み込めません"), std::string::npos)
            << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

TEST(BmpReaderTest, RefusesBadOffsetsHeadersAndPalettes) {
    const std::vector<std::uint8_t> good =
        samples::EncodeBmpForm(samples::FewColoursPattern(4, 4, 3), BmpForm{8, 0});
    // Overwrites one 32-bit field in a fresh copy of the valid file, so a case differs from it in
    // that field alone: 10 holds the pixel offset, 14 the header size.
    auto patched = [&](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> file = good;
        Put32(file, at, value);
        return file;
    };
    // A header size of 0xFFFFFFFF plus the 14 bytes before it would wrap to 13 in 32 bits and look
    // small. Offset 54 is past the headers, yet leaves no bytes for the palette that an 8-bit file
    // needs.
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        const char* reason;
    } cases[] = {
        {"offset beyond the file", patched(10, 0xFFFFFFF0), "位置"},
        {"offset inside the header", patched(10, 20), "位置"},
        {"offset leaves no palette", patched(10, 54), "パレット"},
        {"unknown header size", patched(14, 20), "ヘッダー"},
        {"header larger than the file", patched(14, 124), "途中で切れて"},
        {"header size at its largest", patched(14, 0xFFFFFFFF), "ヘッダー"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = ErrorOf(c.file);
        EXPECT_NE(message.find("「" + kName + "」"), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

TEST(BmpReaderTest, RefusesRleThatLeavesItsRowOrThePicture) {
    // The picture is 4 x 2, so runs of 3 and 2 reach 5 and leave the row. Two end-of-row codes
    // move above the top row, where even one pixel is refused with the same reason as an overlong
    // run. RLE8 literal runs are padded to an even length, so the zero after the five ones is
    // filler.
    const struct {
        const char* name;
        std::uint32_t compression;
        std::vector<std::uint8_t> data;
        const char* reason;
    } cases[] = {
        {"run past the row", 1, {5, 1, 0, 1}, "行の終わり"},
        {"runs adding up past the row", 1, {3, 1, 2, 1, 0, 1}, "行の終わり"},
        {"absolute run past the row", 1, {0, 5, 1, 1, 1, 1, 1, 0, 0, 1}, "行の終わり"},
        {"absolute run cut short", 1, {0, 4, 1, 1}, "途中で切れて"},
        {"delta out to the right", 1, {0, 2, 5, 0, 0, 1}, "画像の外"},
        {"delta out at the top", 1, {0, 2, 0, 3, 0, 1}, "画像の外"},
        {"delta cut short", 1, {0, 2, 1}, "途中で切れて"},
        {"run above the last row", 1, {0, 0, 0, 0, 0, 0, 1, 1, 0, 1}, "行の終わり"},
        {"ends before the last row", 1, {4, 1, 0, 0}, "途中で切れて"},
        {"RLE4 run past the row", 2, {5, 0x11, 0, 1}, "行の終わり"},
        {"RLE4 absolute run cut short", 2, {0, 4, 0x11}, "途中で切れて"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two palette entries put the pixel offset at 62, and the eight bytes appended next fill
        // exactly that gap, so the run data starts where the header says.
        std::vector<std::uint8_t> file = InfoHeader(4, 2, c.compression == 1 ? 8 : 4, c.compression, 2);
        Append(file, {0, 0, 0, 0, 255, 255, 255, 0});
        file.insert(file.end(), c.data.begin(), c.data.end());
        const std::string message = ErrorOf(file);
        EXPECT_NE(message.find("「" + kName + "」"), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

TEST(BmpReaderTest, MissingFileIsNamed) {
    try {
        ReadBmpFile("/nonexistent/背景.bmp");
        FAIL() << "no error";
    } catch (const ImagingError& error) {
        EXPECT_NE(std::string(error.what()).find("「/nonexistent/背景.bmp」"), std::string::npos)
            << error.what();
    }
}

}  // namespace
}  // namespace imaging
