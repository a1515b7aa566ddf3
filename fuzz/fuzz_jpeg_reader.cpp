// Any bytes given to the JPEG decoder: a picture or an ImagingError, never a crash, a jump across
// a destructor or a leak of the decoder.

#include <cstddef>
#include <cstdint>

#include "imaging/codecs/jpeg_decoder.h"
#include "imaging/imaging_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        // A lower pixel cap than the program's keeps each run quick; the checks are the same.
        const imaging::Bitmap picture = imaging::DecodeJpeg({data, size}, "fuzz.jpg", std::int64_t{1} << 22);
        if (picture.Empty()) {
            __builtin_trap();
        }
    } catch (const imaging::ImagingError&) {
    }
    return 0;
}
