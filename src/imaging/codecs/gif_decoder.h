#pragma once
// GIF decoding with giflib: the first frame only, drawn on the white canvas (which also shows
// through its transparent colour), interlaced or not.

#include <cstdint>
#include <span>
#include <string>

#include "imaging/codecs/decoded_picture.h"

namespace imaging {

// Throws ImagingError naming `name` when the file is damaged or its canvas is over `maxPixels`.
DecodedPicture DecodeGif(std::span<const std::uint8_t> file, const std::string& name,
                         std::int64_t maxPixels = Bitmap::kMaxPixels);

}  // namespace imaging
