#pragma once
// Deterministic test pictures.

#include <cstdint>

#include "imaging/bitmap.h"

namespace samples {

// A photo-like picture: smooth gradients in each component plus a little deterministic noise.
imaging::Bitmap PhotoPattern(int width, int height, std::uint32_t seed = 1);

// Random bytes everywhere: the hardest case for resampling and compression.
imaging::Bitmap NoisePattern(int width, int height, std::uint32_t seed = 1);

// A picture made of at most `colours` distinct colours (1 ... 256), in patches and stripes so
// that palette and RLE encoders see both runs and changes.
imaging::Bitmap FewColoursPattern(int width, int height, int colours, std::uint32_t seed = 1);

// A picture of one colour.
imaging::Bitmap Uniform(int width, int height, imaging::Rgb colour);

}  // namespace samples
