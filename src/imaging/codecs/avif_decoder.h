#pragma once
// AVIF decoding with libavif (AV1 through dav1d, colour conversion by libyuv): several times
// quicker than the same file through libheif. The primary picture, cropped, turned and mirrored as
// its own transformations (clap, irot, imir) say, deeper components reduced to 8 bits,
// transparency flattened (pixel_conversion.h). Like HEIF, its EXIF orientation only repeats those
// transformations for other programs and is not applied a second time.

#include <cstdint>
#include <span>
#include <string>

#include "imaging/codecs/decoded_picture.h"

namespace imaging {

// Throws ImagingError naming `name` when the file is damaged or its picture is over `maxPixels`.
DecodedPicture DecodeAvif(std::span<const std::uint8_t> file, const std::string& name,
                          std::int64_t maxPixels = Bitmap::kMaxPixels);

}  // namespace imaging
