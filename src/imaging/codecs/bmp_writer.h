#pragma once
// The BMP writer: uncompressed 24-bit Windows BMP (40-byte info header), rows bottom-up and
// padded to 4 bytes, the form every desktop accepts.

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/bitmap.h"

namespace imaging {

// The whole file in memory. Throws ImagingError for an empty bitmap.
std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap);

// Replaces `path` whole or not at all (see fileio::AtomicFileWriter). Throws ImagingError naming the
// file when the bitmap is empty or the file cannot be written.
void WriteBmpFile(const Bitmap& bitmap, const std::string& path);

}  // namespace imaging
