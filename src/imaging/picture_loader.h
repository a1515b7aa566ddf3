#pragma once
// The picture kind and loading of a picture file, for applying and previewing.

#include <string>

#include "bitmap.h"

namespace imaging {

enum class PictureKind { Jpeg, Bmp };

// Decided by the extension alone: from the last "." of the file name, dot included, lower-cased
// in ASCII, ".jpg" or ".jpeg" is a JPEG; anything else, no extension included, is a BMP.
PictureKind PictureKindOf(const std::string& path);

// Loads a JPEG or a BMP (by PictureKindOf) into a 24-bit bitmap. Throws ImagingError naming the
// file when it cannot be read or decoded.
Bitmap LoadPicture(const std::string& path);

}  // namespace imaging
