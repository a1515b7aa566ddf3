// Any file given to the JPEG decode of only the part a centred or tiled screen shows: the same
// pixels as decoding the whole picture and cropping it, or the same error, never a crash or a
// leak. The last byte picks the screen size (an eighth to twice the picture's size each way) and
// the mode, so that crops from every side and none are reached.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input_file.h"
#include "imaging/codecs/jpeg_crop.h"
#include "imaging/codecs/jpeg_decoder.h"
#include "imaging/codecs/jpeg_reader.h"
#include "imaging/geometry/screen_fit.h"
#include "imaging/imaging_error.h"

namespace {

constexpr std::int64_t kMaxFuzzPixels = std::int64_t{1} << 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t choice = data[size - 1];
    imaging::Size screen{};
    {
        // Too large for a quick run: the header alone decides.
        imaging::JpegReader header(data, size - 1);
        if (!header.ReadHeader() || std::int64_t{header.Width()} * header.Height() > kMaxFuzzPixels) return 0;
        screen = {fuzzing::Scaled(header.Width(), 1 + (choice & 0x0F)),
                  fuzzing::Scaled(header.Height(), 1 + ((choice >> 4) & 0x07) * 2)};
    }
    const std::string& input = fuzzing::WriteInputFile("cropped", data, size - 1);

    std::string wholeError;
    std::string croppedError;
    imaging::Bitmap whole(1, 1);
    imaging::CroppedPicture cropped{imaging::Bitmap(1, 1), {}};
    const imaging::DisplayMode mode =
        (choice & 0x80) != 0 ? imaging::DisplayMode::Tile : imaging::DisplayMode::Centre;
    try {
        whole = imaging::ReadJpegFile(input);
        imaging::CropToScreen(whole, screen, mode);
    } catch (const imaging::ImagingError& error) {
        wholeError = error.what();
    }
    try {
        cropped = imaging::ReadJpegFileCropped(input, screen, mode);
    } catch (const imaging::ImagingError& error) {
        croppedError = error.what();
    }
    if (croppedError != wholeError) __builtin_trap();
    if (wholeError.empty() && !(cropped.picture == whole)) __builtin_trap();
    return 0;
}
