#pragma once
// A decoder that gives a picture's rows top to bottom (PNG, TIFF). Its rows go into a whole
// bitmap, or straight into the resampler when the picture is fitted to the screen, so that the
// whole decoded picture is never held (as for JPEG, jpeg_stretch.h).

#include <cstdint>
#include <string>

#include "imaging/bitmap.h"
#include "imaging/geometry/screen_geometry.h"
#include "imaging/imaging_error.h"

namespace imaging {

class RowDecoder {
public:
    virtual ~RowDecoder() = default;
    // The picture's size as stored, known (and checked against the pixel cap) before any row.
    virtual Size StoredSize() const = 0;
    // The EXIF orientation (1 ... 8) the file carries.
    virtual int Orientation() const { return 1; }
    // Decodes the next row into `bgr` (3 x width bytes); false on an error, with Error().
    virtual bool ReadRow(std::uint8_t* bgr) = 0;
    // The error that ended ReadRow, naming the file.
    virtual ImagingError Error() const = 0;
};

// Every row into a bitmap of the stored size; throws the decoder's Error() on an error.
Bitmap DecodeAllRows(RowDecoder& decoder);

// The rows resized with SmoothStretch to `target` as they are decoded (the bytes of
// DecodeAllRows followed by SmoothStretch); throws the decoder's Error() on an error.
Bitmap DecodeRowsStretched(RowDecoder& decoder, Size target);

}  // namespace imaging
