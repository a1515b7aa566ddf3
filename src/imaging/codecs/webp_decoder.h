#pragma once
// WebP decoding with libwebp: lossy and lossless, transparency flattened (pixel_conversion.h),
// an animation's first frame over the white canvas, the EXIF orientation of its EXIF chunk.

#include <cstdint>
#include <span>
#include <string>

#include "imaging/codecs/decoded_picture.h"

namespace imaging {

// Throws ImagingError naming `name` when the file is damaged or its canvas is over `maxPixels`.
DecodedPicture DecodeWebp(std::span<const std::uint8_t> file, const std::string& name,
                          std::int64_t maxPixels = Bitmap::kMaxPixels);

}  // namespace imaging
