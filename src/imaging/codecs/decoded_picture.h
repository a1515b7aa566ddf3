#pragma once
// What a whole-picture decoder gives: the picture as stored, and the EXIF orientation (1 ... 8)
// to show it the right way up (1 when the file carries none, or when the library has turned the
// picture itself).

#include "imaging/bitmap.h"

namespace imaging {

struct DecodedPicture {
    Bitmap picture;
    int orientation = 1;
};

}  // namespace imaging
