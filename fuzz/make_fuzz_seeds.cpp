// Writes the fuzzers' seed corpus: small BMP files of every form the reader accepts, small
// JPEG files of each kind, small files of every other format, and settings files followed by
// writes, into DIR/<reader>.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "samples/bmp_forms.h"
#include "samples/jpeg_encoder.h"
#include "samples/patterns.h"
#include "samples/picture_encoders.h"

namespace {

// Opening creates no folders, so the parent must exist already. A file of the same name is
// truncated, so a second run replaces the seeds. The temporary stream closes at the end of the
// statement.
void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_fuzz_seeds DIR\n";
        return 1;
    }
    const std::filesystem::path folder = argv[1];
    // A folder that already exists is no error, so the tool can be run again on the same DIR.
    std::filesystem::create_directories(folder / "bmp");
    std::filesystem::create_directories(folder / "jpeg");
    std::filesystem::create_directories(folder / "ini");

    // Each entry names only the fields that differ from the defaults of BmpForm. The masks cover
    // unequal channels (0xF800, 0x07E0 and 0x001F are 5, 6 and 5 bits) and channels wider than a
    // byte (0x3FF00000, 0xFFC00 and 0x3FF are 10 bits each).
    const samples::BmpForm forms[] = {
        {.bitsPerPixel = 1},
        {.bitsPerPixel = 4},
        {.bitsPerPixel = 8},
        {.bitsPerPixel = 8, .compression = 1},
        {.bitsPerPixel = 4, .compression = 2},
        {.bitsPerPixel = 16},
        {.bitsPerPixel = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F}},
        {.bitsPerPixel = 24},
        {.bitsPerPixel = 24, .topDown = true},
        {.bitsPerPixel = 32},
        {.bitsPerPixel = 32, .compression = 3, .headerBytes = 124, .masks = {0xFF0000, 0xFF00, 0xFF}},
        {.bitsPerPixel = 32,
         .compression = 3,
         .headerBytes = 56,
         .topDown = true,
         .masks = {0x3FF00000, 0xFFC00, 0x3FF}},
        {.bitsPerPixel = 8, .headerBytes = 12},
        {.bitsPerPixel = 24, .headerBytes = 108},
    };
    int n = 0;
    for (const samples::BmpForm& form : forms) {
        // Forms of up to 8 bits need a picture with few enough colours for their palette: 1 bit
        // gives 2, 4 bits give 16, and 8 bits also give 16 because the shift stops at 4. Deeper
        // forms get 0, which selects the photo pattern below.
        const int colours = form.bitsPerPixel <= 8 ? 1 << std::min(form.bitsPerPixel, 4) : 0;
        // The odd width makes the rows need padding, since BMP rows fill whole groups of 4 bytes:
        // 11 pixels of 24 bits are 33 bytes, stored as 36.
        const imaging::Bitmap picture =
            colours == 0 ? samples::PhotoPattern(11, 7) : samples::FewColoursPattern(11, 7, colours);
        Write(folder / "bmp" / ("seed" + std::to_string(n++) + ".bmp"),
              samples::EncodeBmpForm(picture, form));
    }

    const imaging::Bitmap photo = samples::PhotoPattern(24, 16);
    const samples::JpegForm jpegs[] = {
        {.quality = 75},
        {.quality = 50, .grey = true},
        {.quality = 90, .progressive = true},
        {.quality = 95, .fullChroma = true},
        {.quality = 80, .cmyk = true},
    };
    // Numbering starts again because these seeds go to another folder.
    n = 0;
    for (const samples::JpegForm& form : jpegs) {
        Write(folder / "jpeg" / ("seed" + std::to_string(n++) + ".jpg"), samples::EncodeJpeg(photo, form));
    }

    // The other formats, a few forms each; the orientation reader gets EXIF data and JPEG heads.
    const samples::Raster rgb = samples::RasterOf(photo);
    // One byte for each pixel of the 24 x 16 photo, 384 in all. The size has to follow the photo's
    // if that changes.
    const std::vector<std::uint8_t> alpha(24 * 16, 100);
    const samples::Raster rgba = samples::RasterOf(photo, alpha);
    const imaging::Bitmap few = samples::FewColoursPattern(24, 16, 16);
    // The first half of each pair is the name of the folder the seed goes to, the second the
    // complete file.
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> others = {
        {"png", samples::EncodePng(rgb, {.orientation = 6})},
        {"png", samples::EncodePng(rgba, {.interlaced = true})},
        {"png", samples::EncodePng(samples::RasterOf(few), {.palette = true})},
        {"webp", samples::EncodeWebp(rgb, {.orientation = 3})},
        {"webp", samples::EncodeWebp(rgba, {.lossless = false})},
        {"webp", samples::EncodeAnimatedWebp(rgb, rgba)},
        {"gif", samples::EncodeGif(few, {.interlaced = true, .transparent = 2})},
        {"gif", samples::EncodeGif(few, {}, &few)},
        {"tiff", samples::EncodeTiff(rgb, {.orientation = 8})},
        {"tiff", samples::EncodeTiff(rgba, {.deflate = true})},
        {"tiff", samples::EncodeTiff(rgb, {.tiled = true})},
        {"heif", samples::EncodeHeif(rgb, false)},
        {"heif", samples::EncodeHeif(rgb, true)},
        {"avif", samples::EncodeAvif(rgb, 1, 0)},
        {"avif", samples::EncodeHeif(rgb, true)},
        {"jxl", samples::EncodeJxl(rgb)},
        {"jxl", samples::EncodeJxl(rgba)},
        {"exif", samples::ExifWithOrientation(6)},
        {"exif", samples::WithJpegOrientation(samples::EncodeJpeg(photo), 5)},
    };
    // The number runs on across all the folders: png gets seed0 to seed2, webp seed3 to seed5, and
    // exif ends with seed17 and seed18. An entry inserted in the middle therefore renames the
    // seeds after it, and the old files stay in DIR.
    n = 0;
    for (const auto& [reader, bytes] : others) {
        // Made here for each entry, so a new format in the table needs no other change.
        std::filesystem::create_directories(folder / reader);
        Write(folder / reader / ("seed" + std::to_string(n++)), bytes);
    }

    // The text, a zero byte, then writes "section 0x02 key 0x02 value" separated by 0x01.
    const std::pair<std::string, std::string> settings[] = {
        {"[Form]\nLeft=72\nTop=42\n\n[Option]\nMinute=1\nAuto=0\n[File]\nCount=1\n0=/p/a.jpg\n",
         "Form|Left|100;File|FName|/p/b.jpg;New|k|v"},
        {"\xEF\xBB\xBF; comment\r\n[form]\r\n  LEFT = 10 \r\nTop=5", "FORM|left|7;option|Random|1"},
        {"[A]\n[a]\nx=1\n[B", "a|x|two\nlines;a|y| 3 "},
    };
    n = 0;
    for (const auto& [text, writes] : settings) {
        std::vector<std::uint8_t> bytes(text.begin(), text.end());
        // The INI fuzzer cuts its input at the first zero byte, so the settings text itself must
        // not contain one.
        bytes.push_back(0);
        // In the table ';' and '|' stand for the two separator bytes, to keep it readable:
        // "Form|Left|100" becomes Form, 0x02, Left, 0x02, 100. A seed's writes therefore cannot
        // contain either character as data. The settings text is copied unchanged, so the ";
        // comment" line of the second seed keeps its semicolon.
        for (char c : writes)
            bytes.push_back(c == ';' ? 0x01 : c == '|' ? 0x02 : static_cast<std::uint8_t>(c));
        Write(folder / "ini" / ("seed" + std::to_string(n++) + ".txt"), bytes);
    }

    // What the desktops write and answer.
    const std::pair<const char*, std::string> texts[] = {
        {"kconfig_value",
         "[Containments][1]\nlastScreen=0\nwallpaperplugin=org.kde.image\n\n"
         "[Containments][1][Wallpaper][org.kde.image][General]\nFillMode=2\n"
         "Image=file:///p/\\sa\\x41\\\\b.jpg\nColor=1,2,3\n"},
        {"kconfig_value",
         "[Containments][7]\nwallpaperplugin=org.kde.color\n[Containments][7][Wallpaper]"
         "[org.kde.color][General]\nColor[$e]=\\t\\n\\r\\x4\n"},
        {"lxde_desktop_items",
         "[*]\nwallpaper_mode=stretch\nwallpaper_common=1\nwallpaper=/p/a b.jpg\n"
         "desktop_bg=#000000\r\n[other]\nwallpaper=/x.png\n"},
        {"colour_text", "#1a2B3c"},
        {"colour_text", "#fff"},
        {"colour_text", "#00ff7fff0000"},
        {"sway_reply", "[{\"success\":true}]"},
        {"sway_reply", "[{\"success\":true},{\"success\":false,\"parse_error\":true,\"error\":\"Unknown\"}]"},
        {"sway_reply",
         "[{\"name\":\"HEADLESS-2\",\"active\":true,\"transform\":\"90\","
         "\"rect\":{\"x\":1024,\"y\":0,\"width\":768,\"height\":1024}}]"},
    };
    // One count for all these folders again: kconfig_value gets seed0 and seed1,
    // lxde_desktop_items seed2, colour_text seed3 to seed5, sway_reply seed6 to seed8.
    n = 0;
    for (const auto& [reader, text] : texts) {
        std::filesystem::create_directories(folder / reader);
        // The bytes are the text alone, with no terminating zero. C++ has already undone its own
        // escapes, so the first file really holds \sa\x41\\b.jpg with its backslashes, and the
        // second ends in \x4, an escape with a single hex digit.
        Write(folder / reader / ("seed" + std::to_string(n++) + ".txt"),
              std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    return 0;
}
