#pragma once
// Rows as the decoding libraries give them, made into the bitmap's 24-bit blue, green, red.
// 16-bit components are reduced to 8 bits by rounding (v x 255 / 65535, to the nearest).
// Transparency is flattened onto white, kFlattenBackground: see the README for why.

#include <cstdint>

#include "imaging/bitmap.h"

namespace imaging {

inline constexpr Rgb kFlattenBackground{255, 255, 255};

inline std::uint8_t Round16To8(std::uint32_t value) {
    return static_cast<std::uint8_t>((value * 255 + 32767) / 65535);
}

// A component of opacity `alpha` over the white background, rounded.
inline std::uint8_t OnWhite(std::uint32_t component, std::uint32_t alpha) {
    return static_cast<std::uint8_t>((component * alpha + 255 * (255 - alpha) + 127) / 255);
}

// Red, green, blue (8 bits each) to blue, green, red; `from` may be `to`.
void RgbToBgr(const std::uint8_t* from, int width, std::uint8_t* to);
// Red, green, blue, alpha (8 bits each), flattened.
void RgbaToBgr(const std::uint8_t* from, int width, std::uint8_t* to);
// Blue, green, red, alpha (8 bits each), flattened.
void BgraToBgr(const std::uint8_t* from, int width, std::uint8_t* to);
// Red, green, blue, alpha (16 bits each, native byte order), flattened, then rounded to 8 bits.
void Rgba16ToBgr(const std::uint16_t* from, int width, std::uint8_t* to);

}  // namespace imaging
