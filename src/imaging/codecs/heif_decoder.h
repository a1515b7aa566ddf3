#pragma once
// HEIF/HEIC decoding with libheif (HEVC through libde265): the primary picture, turned and
// mirrored as its own transformations (irot, imir) say, deeper components reduced to 8 bits by
// libheif, transparency flattened (pixel_conversion.h). libheif reads AVIF too, but the program
// reads AVIF with the quicker libavif (avif_decoder.h); the tests compare the two.
// The orientation of a HEIF file is those transformations: its EXIF orientation repeats them for
// other programs and is not applied a second time.

#include <cstdint>
#include <span>
#include <string>

#include "imaging/codecs/decoded_picture.h"
#include "imaging/codecs/picture_format.h"

namespace imaging {

// `format` (Heif or Avif) names the format in messages. Throws ImagingError naming `name` when
// the file is damaged or its picture is over `maxPixels`.
DecodedPicture DecodeHeif(std::span<const std::uint8_t> file, const std::string& name, PictureFormat format,
                          std::int64_t maxPixels = Bitmap::kMaxPixels);

}  // namespace imaging
