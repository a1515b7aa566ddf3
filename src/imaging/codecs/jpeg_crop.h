#pragma once
// A JPEG file decoded only where CropToScreen keeps it: a picture larger than the screen, shown
// centred (or tiled from its top-left corner) without image-size correction, needs only about a
// screen's worth of its rows and columns. The rows above are passed over without being converted
// (libjpeg-turbo's scanline skipping), the columns outside are not decoded (its scanline
// cropping), and the rows below are passed over the same way, so that damage there (a marker in
// the data, data that ends early) fails this decode as it fails the whole one. The bytes, and the
// errors, are those of ReadJpegFile followed by CropToScreen.

#include <string>

#include "imaging/bitmap.h"
#include "imaging/geometry/screen_geometry.h"

namespace imaging {

struct CroppedPicture {
    Bitmap picture;  // what CropToScreen keeps
    Size loaded;     // the picture's size in the file
};

// Throws ImagingError naming the file when it cannot be read or decoded.
CroppedPicture ReadJpegFileCropped(const std::string& path, Size screen, DisplayMode mode);

}  // namespace imaging
