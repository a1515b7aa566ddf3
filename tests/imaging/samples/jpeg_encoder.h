#pragma once
// JPEG files made with libjpeg's compressor. The program never writes JPEG; tests, benchmarks and
// the fuzzers' seeds do.

#include <cstdint>
#include <vector>

#include "imaging/bitmap.h"

namespace samples {

struct JpegForm {
    int quality = 90;
    bool grey = false;  // one component, the green byte of each pixel
    bool progressive = false;
    bool fullChroma = false;  // 4:4:4 instead of the default 4:2:0
    // Other chroma subsampling: the luma component's sampling factors (2 x 1 is 4:2:2, 1 x 2 is
    // 4:4:0, 4 x 1 is 4:1:1); 0 keeps the default or fullChroma.
    int lumaH = 0;
    int lumaV = 0;
    bool cmyk = false;  // Adobe-style inverted CMYK: C, M, Y, K stored as R, G, B, 255
};

std::vector<std::uint8_t> EncodeJpeg(const imaging::Bitmap& picture, const JpegForm& form = {});

}  // namespace samples
