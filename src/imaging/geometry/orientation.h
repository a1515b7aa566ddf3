#pragma once
// Turning and mirroring a decoded picture by its EXIF orientation (exif_orientation.h), so that
// it is cropped, fitted and composed the right way up.

#include "imaging/bitmap.h"
#include "imaging/geometry/screen_geometry.h"

namespace imaging {

// The picture as shown for `orientation` (1 ... 8; 1 and any other value leave it as it is).
void ApplyOrientation(Bitmap& picture, int orientation);

// The size of a stored picture of `stored` size as shown: width and height swap for 5 ... 8.
Size OrientedSize(Size stored, int orientation);

}  // namespace imaging
