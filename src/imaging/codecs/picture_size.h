#pragma once
// A picture's size as shown, read from its header without decoding it: the few bytes each format
// keeps its size in (and, for a JPEG, PNG, WebP or TIFF, its EXIF orientation; for HEIF, AVIF and
// JPEG XL their own turns), so that a folder of pictures can be told portrait from landscape
// quickly. The size is the one LoadPicture would give.

#include <cstdint>
#include <span>
#include <string>

#include "imaging/codecs/picture_format.h"
#include "imaging/geometry/screen_geometry.h"

namespace imaging {

// The shown size of the file at `path` in `format`, whose first bytes are `head` (as many as the
// file has, up to a few dozen kilobytes). Throws ImagingError naming the file when the header is
// damaged, cut short or names a size over the pixel cap.
Size ShownSizeFromHeader(PictureFormat format, std::span<const std::uint8_t> head, const std::string& path);

}  // namespace imaging
