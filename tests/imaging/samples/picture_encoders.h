#pragma once
// Picture files of every format the program reads, made with each format's own encoder, for the
// decoders' tests, the benchmarks and the fuzzers' seeds. Lossless where the format allows.

#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/bitmap.h"

namespace samples {

// Pixels as an encoder takes them: `channels` samples per pixel (1 grey, 2 grey and alpha,
// 3 red green blue, 4 with alpha) of 8 or 16 bits, rows top first.
struct Raster {
    int width = 0;
    int height = 0;
    int channels = 3;
    int bits = 8;
    std::vector<std::uint16_t> samples;
};

// The picture as red, green, blue; with `alpha` (one byte per pixel) as red, green, blue, alpha.
Raster RasterOf(const imaging::Bitmap& picture, const std::vector<std::uint8_t>& alpha = {});

// The TIFF directory of EXIF data holding only an orientation (1 ... 8), without a prefix.
std::vector<std::uint8_t> ExifWithOrientation(int orientation);

// A JPEG file with an EXIF segment holding `orientation` put after its start marker.
std::vector<std::uint8_t> WithJpegOrientation(const std::vector<std::uint8_t>& jpeg, int orientation);

struct PngForm {
    bool interlaced = false;
    bool palette = false;  // 8-bit colour table (the picture has at most 256 colours)
    int orientation = 0;   // an eXIf chunk when 1 ... 8
};
std::vector<std::uint8_t> EncodePng(const Raster& raster, const PngForm& form = {});

struct WebpForm {
    bool lossless = true;
    int orientation = 0;  // an EXIF chunk when 1 ... 8
};
std::vector<std::uint8_t> EncodeWebp(const Raster& raster, const WebpForm& form = {});
// Two frames: `first`, then `second`; lossless.
std::vector<std::uint8_t> EncodeAnimatedWebp(const Raster& first, const Raster& second);

struct GifForm {
    bool interlaced = false;
    int transparent = -1;  // the palette index shown as transparent
};
// The picture has at most 256 colours; with `second`, a second frame follows.
std::vector<std::uint8_t> EncodeGif(const imaging::Bitmap& picture, const GifForm& form = {},
                                    const imaging::Bitmap* second = nullptr);

// One image block of a GIF made of several: its place on the screen, its pixels (at most 255
// colours: each block has its own colour table), the colour written as transparent, its delay (in
// hundredths of a second) and its disposal (0 ... 3).
struct GifBlock {
    int left = 0;
    int top = 0;
    imaging::Bitmap pixels;
    std::optional<imaging::Rgb> transparent;
    int delay = 0;
    int disposal = 1;
};
std::vector<std::uint8_t> EncodeGifBlocks(int screenWidth, int screenHeight,
                                          const std::vector<GifBlock>& blocks);

struct TiffForm {
    int orientation = 1;
    bool deflate = false;
    bool tiled = false;
};
std::vector<std::uint8_t> EncodeTiff(const Raster& raster, const TiffForm& form = {});

// HEIC (HEVC, lossy: x265 keeps no picture exactly) or AVIF (AV1, lossless: 4:4:4, identity
// matrix).
// With `lossless` false, AVIF too is lossy (quality 80, quicker to make).
std::vector<std::uint8_t> EncodeHeif(const Raster& raster, bool avif, bool lossless = true);

// AVIF written by libavif (AV1, lossless: 4:4:4, identity matrix), with the picture's own quarter
// turns anticlockwise (irot, 0 ... 3) and mirror (imir: -1 none, 0 top and bottom, 1 left and right).
std::vector<std::uint8_t> EncodeAvif(const Raster& raster, int turns, int mirror);

// Lossless; with `lossless` false, lossy at distance 1 and the quickest effort (for benchmarks).
std::vector<std::uint8_t> EncodeJxl(const Raster& raster, bool lossless = true);

}  // namespace samples
