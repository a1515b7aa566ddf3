// The bitmap itself, the BMP writer and the choice of decoder by extension.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "imaging/bitmap.h"
#include "imaging/codecs/bmp_reader.h"
#include "imaging/codecs/bmp_writer.h"
#include "imaging/codecs/picture_loader.h"
#include "imaging/imaging_error.h"
#include "samples/jpeg_encoder.h"
#include "samples/patterns.h"
#include "support/temporary_folder.h"

namespace imaging {
namespace {

using testsupport::TemporaryFolder;

// The stream is a temporary, so the file is flushed and closed when the statement ends and a
// loader can open it straight after the call. Binary mode keeps bytes of value 10 from being
// expanded on platforms that translate line ends.
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Catches ImagingError alone: any other exception passes through and fails the calling test. When
// nothing is thrown the fixed text comes back, so a search for the expected wording fails and
// shows why.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ImagingError& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(BitmapTest, NewBitmapIsWhiteBgrRows) {
    Bitmap picture(3, 2);
    // 3 pixels of 3 bytes: rows in memory carry no padding, whereas the same row in a BMP file
    // takes 12 bytes.
    EXPECT_EQ(picture.RowBytes(), 9U);
    EXPECT_EQ(picture.Pixel(2, 1), (Rgb{255, 255, 255}));
    picture.SetPixel(1, 1, Rgb{10, 20, 30});
    const std::uint8_t* row = picture.Row(1);
    // Pixel 1 starts at byte 1 * 3, so its blue is byte 3 and its red byte 5.
    EXPECT_EQ(row[3], 30);  // blue first
    EXPECT_EQ(row[5], 10);
}

TEST(BitmapTest, CopiesAreIndependentAndAMovedFromBitmapIsEmpty) {
    // Large enough for the huge-page storage as well as the ordinary one.
    for (const int width : {5, 1200}) {
        SCOPED_TRACE(width);
        // At width 1200 the pixels take 1200 * 700 * 3 = 2,520,000 bytes, at width 5 only 10,500.
        Bitmap original = samples::NoisePattern(width, 700, 3);
        Bitmap copy = original;
        EXPECT_TRUE(copy == original);
        // The very last pixel is changed, so storage shared with the original, or a comparison
        // that stops early, would show in the next check.
        copy.SetPixel(width - 1, 699, Rgb{1, 2, 3});
        EXPECT_FALSE(copy == original);
        Bitmap moved = std::move(copy);
        EXPECT_EQ(moved.Pixel(width - 1, 699), (Rgb{1, 2, 3}));
        EXPECT_TRUE(copy.Empty());  // NOLINT(bugprone-use-after-move): what is left is tested
        EXPECT_EQ(copy.Width(), 0);
        copy.Fill(Rgb{9, 9, 9});  // nothing to fill, nothing touched
        // A moved-from bitmap must still accept an assignment and take on the new size.
        copy = original;
        EXPECT_TRUE(copy == original);
    }
}

TEST(BitmapTest, RefusesSizesBeyondTheCapWithoutAllocating) {
    // 16384 * 16384 is 268,435,456, the number the message must quote; one more column makes
    // 268,451,840.
    const std::string message = ErrorOf([] { Bitmap(16385, 16384); });
    EXPECT_NE(message.find("268,435,456"), std::string::npos) << message;
    EXPECT_THROW(Bitmap(-1, 5), ImagingError);
}

TEST(BmpWriterTest, WritesPaddedBottomUpRowsThatReadBackEqual) {
    TemporaryFolder folder;
    // Row lengths of 3, 6, 9, 12 and 15 bytes need 1, 2, 3, 0 and 1 bytes of padding, so each
    // possible remainder occurs.
    for (int width = 1; width <= 5; ++width) {
        SCOPED_TRACE(width);
        const Bitmap picture = samples::NoisePattern(width, 3, static_cast<std::uint32_t>(width));
        const char name[] = {'w', static_cast<char>('0' + width), '.', 'b', 'm', 'p', '\0'};
        const std::string path = folder.File(name);  // not "w" + ...: gcc 12 -O3 -Wrestrict false alarm
        WriteBmpFile(picture, path);
        // Rounds the row up to a multiple of 4: width 3 gives 9 bytes, stored as 12, and width 4
        // stays at 12.
        const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
        // The two BMP headers take 14 + 40 = 54 bytes; at width 3 the file is 54 + 36 = 90 bytes
        // long.
        EXPECT_EQ(std::filesystem::file_size(path), 54 + stride * 3);
        const std::vector<std::uint8_t> bytes = EncodeBmp(picture);
        // Offset 22 holds the low byte of the little-endian height; a top-down file would store
        // -3, whose low byte is 253. Offset 28 holds the bits per pixel.
        EXPECT_EQ(bytes[22], 3);  // positive height: bottom-up
        EXPECT_EQ(bytes[28], 24);
        EXPECT_EQ(bytes[54], picture.Row(2)[0]);  // the first stored row is the bottom one
        EXPECT_EQ(ReadBmpFile(path), picture);
    }
}

TEST(BmpWriterTest, FailedWriteNamesTheFileAndLeavesNothingBehind) {
    TemporaryFolder folder;
    const std::string path = folder.File("missing-folder/Kelvane.bmp");
    // The parent folder does not exist, so the file cannot be created there.
    const std::string message = ErrorOf([&] { WriteBmpFile(samples::Uniform(2, 2, {}), path); });
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_THROW(WriteBmpFile(Bitmap{}, folder.File("empty.bmp")), ImagingError);
    // Checked after both failures: neither a partial file nor the absent subfolder may have
    // appeared.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// The last dot of the file name decides, so "a.jpg.bmp" is a BMP, and a dot in a folder's name
// does not count. A name that is nothing but ".jpg" does count as a JPEG, although std::filesystem
// would report no extension for it.
TEST(PictureLoaderTest, ExtensionNamesAFormatWithoutRegardToCase) {
    const struct {
        const char* path;
        PictureFormat format;
    } cases[] = {
        {"/p/a.jpg", PictureFormat::Jpeg},    {"/p/a.JPG", PictureFormat::Jpeg},
        {"/p/a.Jpeg", PictureFormat::Jpeg},   {"/p/a.b.jpeg", PictureFormat::Jpeg},
        {"/p/.jpg", PictureFormat::Jpeg},     {"/p/a.jpe", PictureFormat::Unknown},
        {"/p/a.bmp", PictureFormat::Bmp},     {"/p/a.PNG", PictureFormat::Png},
        {"/p/a.WebP", PictureFormat::Webp},   {"/p/a.gif", PictureFormat::Gif},
        {"/p/a.TIF", PictureFormat::Tiff},    {"/p/a.tiff", PictureFormat::Tiff},
        {"/p/a.HEIC", PictureFormat::Heif},   {"/p/a.heif", PictureFormat::Heif},
        {"/p/a.avif", PictureFormat::Avif},   {"/p/a.jxl", PictureFormat::JpegXl},
        {"/p/jpg", PictureFormat::Unknown},   {"/p.jpg/a", PictureFormat::Unknown},
        {"/p/a.jpg.bmp", PictureFormat::Bmp}, {"", PictureFormat::Unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatOfExtension(c.path), c.format) << c.path;
    }
}

std::string LoadError(const std::string& path) {
    return ErrorOf([&] { LoadPicture(path); });
}

TEST(PictureLoaderTest, DecodesBySignatureThenByExtension) {
    TemporaryFolder folder;
    const Bitmap picture = samples::FewColoursPattern(8, 6, 4);
    WriteBmpFile(picture, folder.File("real.bmp"));
    // BMP bytes under a JPEG name: a choice by extension alone would pick the wrong decoder.
    WriteBmpFile(picture, folder.File("bmp.JPG"));
    // FormatOfExtension does not know "jpe", so only the content can identify this one.
    WriteBytes(folder.File("jpeg.jpe"), samples::EncodeJpeg(picture));
    WriteBytes(folder.File("photo.Jpeg"), samples::EncodeJpeg(picture));

    EXPECT_EQ(LoadPicture(folder.File("real.bmp")), picture);
    // JPEG is lossy, so the pixels are not compared with the source picture; two files encoded
    // from the same picture must still decode alike.
    EXPECT_EQ(LoadPicture(folder.File("photo.Jpeg")).Width(), 8);
    EXPECT_EQ(LoadPicture(folder.File("bmp.JPG")), picture);
    EXPECT_EQ(LoadPicture(folder.File("jpeg.jpe")), LoadPicture(folder.File("photo.Jpeg")));
    for (const std::string& missing : {folder.File("none.bmp"), folder.File("none.jpg"), std::string{}}) {
        EXPECT_NE(LoadError(missing).find("「" + missing + "」"), std::string::npos);
    }
    // The folder exists, so this must be told apart from a missing file: the text says that it is
    // not a regular file.
    EXPECT_NE(LoadError(folder.Path()).find("通常のファイルではありません"), std::string::npos);
}

}  // namespace
}  // namespace imaging
