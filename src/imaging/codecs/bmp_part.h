#pragma once
// Reading only a part of a BMP file. The converted wallpaper file is an uncompressed 24-bit BMP
// that may be far larger than the screen (a large picture centred at its own size): of that form
// only the rows and columns asked for are read. Any other form, and a file that does not hold
// what its header says, is read whole by ReadBmpFile (which reports what is wrong) and cut.

#include <functional>
#include <string>

#include "imaging/bitmap.h"
#include "imaging/geometry/screen_geometry.h"

namespace imaging {

struct BmpPart {
    Bitmap pixels;  // the part, shown.size large
    Size whole;     // the picture's size
    Rect shown;     // where the part lies in the picture
};

// `partOf` gets the picture's size and names the rectangle wanted; what lies outside the picture
// is left out.
BmpPart ReadBmpFilePart(const std::string& path, const std::function<Rect(Size whole)>& partOf);

}  // namespace imaging
