// Any bytes given to the BMP reader: a picture or an ImagingError, never a crash, a read out of
// bounds or undefined behaviour.

#include <cstddef>
#include <cstdint>

#include "imaging/codecs/bmp_reader.h"
#include "imaging/imaging_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        // A lower pixel cap than the program's keeps each run quick; the checks are the same.
        const imaging::Bitmap picture = imaging::DecodeBmp({data, size}, "fuzz.bmp", std::int64_t{1} << 22);
        if (picture.Empty()) {
            __builtin_trap();  // a decoded picture always has pixels
        }
    } catch (const imaging::ImagingError&) {
    }
    return 0;
}
