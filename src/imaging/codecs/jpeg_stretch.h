#pragma once
// A JPEG file decoded and resized with SmoothStretch in one sweep: each decoded row goes
// straight into the resampler, so the whole picture is never held (a 24-megapixel photo needs a
// few hundred kilobytes of rows instead of 72 MB), and with two threads the decoding and the
// resampling overlap. The bytes are those of ReadJpegFile followed by SmoothStretch.

#include <functional>
#include <string>

#include "imaging/bitmap.h"
#include "imaging/geometry/screen_geometry.h"

namespace imaging {

struct StretchedPicture {
    Bitmap picture;  // the size `targetOf` chose
    Size loaded;     // the picture's size in the file
};

// Decodes `path` and resizes it to targetOf(its size). Throws ImagingError naming the file when
// it cannot be read or decoded, or when the chosen size is below 1 x 1.
StretchedPicture ReadJpegFileStretched(const std::string& path, const std::function<Size(Size)>& targetOf);

}  // namespace imaging
