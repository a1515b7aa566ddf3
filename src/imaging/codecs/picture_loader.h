#pragma once
// The picture kind and loading of a picture file, for applying and previewing.

#include <functional>
#include <string>

#include "imaging/bitmap.h"
#include "imaging/codecs/jpeg_crop.h"
#include "imaging/codecs/jpeg_stretch.h"
#include "imaging/geometry/screen_geometry.h"

namespace imaging {

enum class PictureKind { Jpeg, Bmp };

// Decided by the extension alone: from the last "." of the file name, dot included, lower-cased
// in ASCII, ".jpg" or ".jpeg" is a JPEG; anything else, no extension included, is a BMP.
PictureKind PictureKindOf(const std::string& path);

// Loads a JPEG or a BMP (by PictureKindOf) into a 24-bit bitmap. Throws ImagingError naming the
// file when it cannot be read or decoded.
Bitmap LoadPicture(const std::string& path);

// Loads a picture and resizes it with SmoothStretch to targetOf(its size as loaded). A JPEG is
// decoded straight into the resampler (jpeg_stretch.h); a BMP is read whole and then resized.
StretchedPicture LoadPictureStretched(const std::string& path, const std::function<Size(Size)>& targetOf);

// Loads a picture as LoadPicture followed by CropToScreen(screen, mode). A JPEG is decoded only
// where the crop keeps it (jpeg_crop.h); a BMP is read whole and then cropped.
CroppedPicture LoadPictureCropped(const std::string& path, Size screen, DisplayMode mode);

}  // namespace imaging
