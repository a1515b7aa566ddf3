#pragma once
// The one entry for loading a picture file, for applying and previewing: it tells the format
// (picture_format.h), decodes the file with that format's decoder, and turns it the right way
// up by its EXIF orientation. Every size it reports is the size as shown (after the
// orientation).

#include <functional>
#include <string>

#include "imaging/bitmap.h"
#include "imaging/codecs/jpeg_crop.h"
#include "imaging/codecs/jpeg_stretch.h"
#include "imaging/codecs/picture_format.h"
#include "imaging/geometry/screen_geometry.h"

namespace imaging {

// The format the file is read as: by its signature, else by its extension. Throws ImagingError
// naming the file when it cannot be read, or when neither tells a format the program reads.
PictureFormat PictureFormatOf(const std::string& path);

// The size LoadPicture would give, read from the file's header without decoding the picture
// (picture_size.h). Throws ImagingError naming the file when it cannot be read or its header is
// damaged.
Size ReadPictureSize(const std::string& path);

// Loads a picture into a 24-bit bitmap, the right way up. Throws ImagingError naming the file
// when it cannot be read or decoded.
Bitmap LoadPicture(const std::string& path);

// LoadPicture, with `alongside` working meanwhile on the picture's size and its rows as they are
// decoded: for a JPEG that needs no turning on a second thread (ReadJpegFileAlongside), for
// other pictures once they are loaded whole. A row stays where it is, so any may be read again.
Bitmap LoadPictureAlongside(const std::string& path,
                            const std::function<void(Size, stretch::SourceRows&)>& alongside);

// Loads a picture and resizes it with SmoothStretch to targetOf(its size as shown). A JPEG
// without orientation, and a PNG or TIFF stored the right way up, are decoded straight into the
// resampler (jpeg_stretch.h, row_decoder.h); other pictures are decoded whole, turned, then
// resized. The bytes are those of LoadPicture followed by SmoothStretch.
StretchedPicture LoadPictureStretched(const std::string& path, const std::function<Size(Size)>& targetOf);

// Loads a picture as LoadPicture followed by CropToScreen(screen, mode). A JPEG is decoded only
// where the crop keeps it (jpeg_crop.h); a BMP is read whole and then cropped.
CroppedPicture LoadPictureCropped(const std::string& path, Size screen, DisplayMode mode);

}  // namespace imaging
