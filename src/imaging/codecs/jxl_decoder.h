#pragma once
// JPEG XL decoding with libjxl: turned the right way up by libjxl from the codestream's own
// orientation, an animation's first frame, components to 8 bits by libjxl (rounded),
// transparency flattened (pixel_conversion.h).

#include <cstdint>
#include <span>
#include <string>

#include "imaging/codecs/decoded_picture.h"

namespace imaging {

// Throws ImagingError naming `name` when the file is damaged or its picture is over `maxPixels`.
DecodedPicture DecodeJxl(std::span<const std::uint8_t> file, const std::string& name,
                         std::int64_t maxPixels = Bitmap::kMaxPixels);

}  // namespace imaging
