#include "imaging/geometry/wallpaper_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/codecs/bmp_part.h"
#include "imaging/codecs/bmp_writer.h"
#include "imaging/imaging_error.h"
#include "support/temporary_folder.h"

namespace {

using imaging::Bitmap;
using imaging::DisplayMode;
using imaging::Offset;
using imaging::Rect;
using imaging::Size;

// Every pixel different from its neighbours, so that a shift by one shows.
Bitmap Pattern(int width, int height) {
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.SetPixel(x, y,
                             {static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 5 + x * 3),
                              static_cast<std::uint8_t>(x ^ y)});
        }
    }
    return picture;
}

// A picture read only where the monitors show it is laid out exactly as the whole picture, for
// pictures smaller and larger than the monitors (odd and even differences, which the centring
// halves) and monitors of different sizes.
TEST(WallpaperLayout, ThePartShownGivesTheSameScreenAsTheWholePicture) {
    const testsupport::TemporaryFolder folder;
    const Size screen{300, 160};
    const std::vector<std::vector<Rect>> monitorSets = {
        {},
        {Rect{Offset{0, 0}, Size{180, 160}}, Rect{Offset{180, 20}, Size{120, 97}}},
    };
    const Size pictures[] = {{41, 33}, {301, 161}, {517, 380}, {120, 400}};
    const DisplayMode modes[] = {DisplayMode::Centre, DisplayMode::Tile, DisplayMode::Stretch,
                                 DisplayMode::None};
    const imaging::Rgb colour{10, 20, 30};
    for (const Size size : pictures) {
        const Bitmap picture = Pattern(size.width, size.height);
        const std::string path = folder.File("picture.bmp");
        imaging::WriteBmpFile(picture, path);
        for (const auto& monitors : monitorSets) {
            for (const DisplayMode mode : modes) {
                SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + ", mode " +
                             std::to_string(static_cast<int>(mode)) + ", " + std::to_string(monitors.size()) +
                             " monitors");
                const imaging::BmpPart part = imaging::ReadBmpFilePart(
                    path, [&](Size whole) { return imaging::ShownPart(whole, mode, screen, monitors); });
                EXPECT_EQ(part.whole, size);
                const bool larger = size.width > screen.width || size.height > screen.height;
                if (larger && mode != DisplayMode::Stretch) {
                    EXPECT_LT(std::int64_t{part.shown.size.width} * part.shown.size.height,
                              std::int64_t{size.width} * size.height);
                }
                EXPECT_TRUE(imaging::LayOutPartOnMonitors(part.pixels, part.shown, part.whole, mode, screen,
                                                          monitors, colour) ==
                            imaging::LayOutOnMonitors(picture, mode, screen, monitors, colour));
            }
        }
    }
}

// A file that does not hold what its header says is read whole and reported as the BMP reader
// reports it.
TEST(WallpaperLayout, ADamagedFileIsReportedByTheReader) {
    const testsupport::TemporaryFolder folder;
    const std::string path = folder.File("cut.bmp");
    imaging::WriteBmpFile(Pattern(400, 300), path);
    std::filesystem::resize_file(path, 54 + 400 * 3 * 10);
    EXPECT_THROW(imaging::ReadBmpFilePart(path,
                                          [](Size whole) {
                                              return Rect{Offset{0, 0}, whole};
                                          }),
                 imaging::ImagingError);
}

}  // namespace
