// Any file given to the JPEG decode of only the part a centred or tiled screen shows: the same
// pixels as decoding the whole picture and cropping it, or the same error, never a crash or a
// leak. The last byte picks the screen size (an eighth to twice the picture's size each way) and
// the mode, so that crops from every side and none are reached.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "imaging/codecs/jpeg_crop.h"
#include "imaging/codecs/jpeg_decoder.h"
#include "imaging/codecs/jpeg_reader.h"
#include "imaging/geometry/screen_fit.h"
#include "imaging/imaging_error.h"

namespace {

constexpr std::int64_t kMaxFuzzPixels = std::int64_t{1} << 22;

const std::string& InputFile() {
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder ? folder : "/tmp") + "/kelvane-fuzz-cropped-" + std::to_string(getpid()) +
               ".jpg";
    }();
    return path;
}

int Scaled(int length, int eighths) {
    return std::max(1, static_cast<int>(std::int64_t{length} * eighths / 8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t choice = data[size - 1];
    imaging::Size screen{};
    {
        // Too large for a quick run: the header alone decides.
        imaging::JpegReader header(data, size - 1);
        if (!header.ReadHeader() || std::int64_t{header.Width()} * header.Height() > kMaxFuzzPixels) return 0;
        screen = {Scaled(header.Width(), 1 + (choice & 0x0F)),
                  Scaled(header.Height(), 1 + ((choice >> 4) & 0x07) * 2)};
    }
    std::FILE* file = std::fopen(InputFile().c_str(), "wb");
    if (file == nullptr) __builtin_trap();
    std::fwrite(data, 1, size - 1, file);
    std::fclose(file);

    std::string wholeError;
    std::string croppedError;
    imaging::Bitmap whole(1, 1);
    imaging::CroppedPicture cropped{imaging::Bitmap(1, 1), {}};
    const imaging::DisplayMode mode =
        (choice & 0x80) != 0 ? imaging::DisplayMode::Tile : imaging::DisplayMode::Centre;
    try {
        whole = imaging::ReadJpegFile(InputFile());
        imaging::CropToScreen(whole, screen, mode);
    } catch (const imaging::ImagingError& error) {
        wholeError = error.what();
    }
    try {
        cropped = imaging::ReadJpegFileCropped(InputFile(), screen, mode);
    } catch (const imaging::ImagingError& error) {
        croppedError = error.what();
    }
    if (croppedError != wholeError) __builtin_trap();
    if (wholeError.empty() && !(cropped.picture == whole)) __builtin_trap();
    return 0;
}
