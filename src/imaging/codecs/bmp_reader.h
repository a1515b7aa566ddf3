#pragma once
// The BMP reader. Accepts the Windows BMP forms in use: 1, 4, 8, 16, 24 and 32 bits per pixel,
// RLE8 and RLE4, bit-field masks (BITFIELDS and ALPHABITFIELDS, info headers of 40, 52, 56, 108
// and 124 bytes), bottom-up and top-down rows, and the OS/2 1.x core header. The result is
// always 24-bit. Every header field is checked before it is used and all size arithmetic is
// 64-bit: a damaged file gives an ImagingError whose Japanese message names the file; it never
// reads outside the file's bytes.
//
// Pixels an RLE picture skips (deltas, early ends of lines) take palette entry 0; a palette index
// beyond the palette gives black; alpha is ignored.

#include <cstdint>
#include <span>
#include <string>

#include "imaging/bitmap.h"

namespace imaging {

// Decodes a BMP held in memory; `name` is the file name the messages give. Pictures of more than
// `maxPixels` pixels are refused before anything is allocated.
Bitmap DecodeBmp(std::span<const std::uint8_t> file, const std::string& name,
                 std::int64_t maxPixels = Bitmap::kMaxPixels);

// Reads the BMP file at `path` (BackBitmap, BMP pictures).
Bitmap ReadBmpFile(const std::string& path);

}  // namespace imaging
