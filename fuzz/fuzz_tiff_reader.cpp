// Any bytes given to the TIFF decoder (the first page): a picture or an ImagingError, never a crash or a
// leak.

#include <cstddef>
#include <cstdint>

#include "imaging/codecs/tiff_decoder.h"
#include "imaging/imaging_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        // A lower pixel cap than the program's keeps each run quick; the checks are the same.
        const auto rows = imaging::OpenTiff({data, size}, "fuzz.tif", std::int64_t{1} << 22);
        const imaging::Bitmap picture = imaging::DecodeAllRows(*rows);
        if (picture.Empty()) __builtin_trap();
    } catch (const imaging::ImagingError&) {
    }
    return 0;
}
