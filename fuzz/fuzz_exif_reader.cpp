// Any bytes given to the orientation readers (EXIF data, the first bytes of a JPEG): a value of
// 1 ... 8, never a read outside the bytes.

#include <cstddef>
#include <cstdint>

#include "imaging/codecs/exif_orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fromExif = imaging::ExifOrientation({data, size});
    const int fromJpeg = imaging::JpegOrientation({data, size});
    if (fromExif < 1 || fromExif > 8 || fromJpeg < 1 || fromJpeg > 8) __builtin_trap();
    return 0;
}
