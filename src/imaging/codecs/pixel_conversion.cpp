/*
 * Turns one row of decoded pixels at a time into 24-bit blue, green, red, blending alpha with
 * white in integer arithmetic.
 */
#include "imaging/codecs/pixel_conversion.h"

namespace imaging {

void RgbToBgr(const std::uint8_t* from, int width, std::uint8_t* to) {
    for (int x = 0; x < width; ++x, from += 3, to += 3) {
        // Saved first because `to` may be `from`: writing to[0] would otherwise overwrite red
        // before it reaches to[2].
        const std::uint8_t red = from[0];
        to[1] = from[1];
        to[0] = from[2];
        to[2] = red;
    }
}

void RgbaToBgr(const std::uint8_t* from, int width, std::uint8_t* to) {
    for (int x = 0; x < width; ++x, from += 4, to += 3) {
        const std::uint32_t alpha = from[3];
        // An opaque pixel is copied without the divisions; OnWhite would give the same bytes at
        // 255.
        if (alpha == 255) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        } else {
            to[0] = OnWhite(from[2], alpha);
            to[1] = OnWhite(from[1], alpha);
            to[2] = OnWhite(from[0], alpha);
        }
    }
}

void BgraToBgr(const std::uint8_t* from, int width, std::uint8_t* to) {
    for (int x = 0; x < width; ++x, from += 4, to += 3) {
        const std::uint32_t alpha = from[3];
        to[0] = OnWhite(from[0], alpha);
        to[1] = OnWhite(from[1], alpha);
        to[2] = OnWhite(from[2], alpha);
    }
}

void Rgba16ToBgr(const std::uint16_t* from, int width, std::uint8_t* to) {
    for (int x = 0; x < width; ++x, from += 4, to += 3) {
        const std::uint64_t alpha = from[3];
        for (int c = 0; c < 3; ++c) {
            // Blended at 16 bits before the one reduction to 8: a component of 0 at alpha 32768
            // gives 32767, which Round16To8 makes 127.
            const std::uint64_t flattened = (from[2 - c] * alpha + 65535 * (65535 - alpha) + 32767) / 65535;
            to[c] = Round16To8(static_cast<std::uint32_t>(flattened));
        }
    }
}

}  // namespace imaging
