#pragma once
// A JPEG file decoded and resized with SmoothStretch in one sweep: each decoded row goes
// straight into the resampler, so the whole picture is never held (a 24-megapixel photo needs a
// few hundred kilobytes of rows instead of 72 MB), and with two threads the decoding and the
// resampling overlap. The bytes are those of ReadJpegFile followed by SmoothStretch. A picture
// wanted whole as well is decoded beside the work that reads its rows.

#include <functional>
#include <string>

#include "imaging/bitmap.h"
#include "imaging/geometry/screen_geometry.h"
#include "imaging/resample/stretch_pipeline.h"

namespace imaging {

struct StretchedPicture {
    Bitmap picture;  // the size `targetOf` chose
    Size loaded;     // the picture's size in the file
};

// Decodes `path` whole (the bytes of ReadJpegFile) while `alongside` works on this thread with the
// picture's size and its rows as they are decoded (on a second thread where there are two; else
// once all are): a row stays where it is, so any may be read again. Throws ImagingError naming the
// file when it cannot be decoded, once `alongside` has returned; an exception of `alongside` ends
// the decoding and is thrown.
Bitmap ReadJpegFileAlongside(const std::string& path,
                             const std::function<void(Size, stretch::SourceRows&)>& alongside);

// Decodes `path` and resizes it to targetOf(its size). Throws ImagingError naming the file when
// it cannot be read or decoded, or when the chosen size is below 1 x 1.
StretchedPicture ReadJpegFileStretched(const std::string& path, const std::function<Size(Size)>& targetOf);

}  // namespace imaging
