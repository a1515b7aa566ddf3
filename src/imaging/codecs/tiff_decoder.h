#pragma once
// TIFF decoding with libtiff, the first page only. Strip pictures of 8- or 16-bit grey or RGB
// (with or without alpha) are read row by row (RowDecoder), 16-bit components rounded; every
// other form (palette, CMYK, YCbCr, tiles, 1 to 4 bits, ...) goes through libtiff's own RGBA
// conversion of the whole page. Transparency is flattened; the orientation tag is reported.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "imaging/codecs/row_decoder.h"

namespace imaging {

// Reads the first directory of the TIFF in `file` (which must outlive the decoder); throws
// ImagingError naming `name` when it is damaged or its picture is over `maxPixels`.
std::unique_ptr<RowDecoder> OpenTiff(std::span<const std::uint8_t> file, const std::string& name,
                                     std::int64_t maxPixels = Bitmap::kMaxPixels);

}  // namespace imaging
