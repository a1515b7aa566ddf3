// Any file given to the streamed JPEG decode-and-resize (the path of every fitted or stretched
// photo): a picture of exactly the asked size or an ImagingError, never a crash, a race between
// the decoding thread and the sweep, or a leak. The last byte picks the target size, so that
// shrinking, enlarging and the pictures' own size are all reached; pictures of 1 to 4 megapixels
// take the two-thread path.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input_file.h"
#include "imaging/codecs/jpeg_stretch.h"
#include "imaging/imaging_error.h"

namespace {

constexpr std::int64_t kMaxFuzzPixels = std::int64_t{1} << 22;
// Targets stay smaller: enlarging a tiny picture to 4 megapixels takes a minute under the sanitizers.
constexpr std::int64_t kMaxTargetPixels = std::int64_t{1} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t choice = data[size - 1];
    const std::string& input = fuzzing::WriteInputFile("stretched", data, size - 1);

    imaging::Size asked{};
    const auto targetOf = [&](imaging::Size loaded) {
        // Too large for a quick run: a size below 1 x 1 makes the call refuse it at once.
        if (std::int64_t{loaded.width} * loaded.height > kMaxFuzzPixels) return asked = imaging::Size{0, 0};
        asked = {fuzzing::Scaled(loaded.width, 1 + (choice & 0x0F)),
                 fuzzing::Scaled(loaded.height, 1 + (choice >> 4))};
        if (std::int64_t{asked.width} * asked.height > kMaxTargetPixels)
            asked = {fuzzing::Scaled(loaded.width, 4), fuzzing::Scaled(loaded.height, 4)};
        return asked;
    };
    try {
        const imaging::StretchedPicture result = imaging::ReadJpegFileStretched(input, targetOf);
        if (result.picture.Width() != asked.width || result.picture.Height() != asked.height)
            __builtin_trap();
    } catch (const imaging::ImagingError&) {
    }
    return 0;
}
