#pragma once
// GIF decoding with giflib: the first frame, which is everything drawn up to the first delay (a
// graphic control block with a delay) or the end of the file, so that a picture made of several
// image blocks (the usual way to carry more than 256 colours) is drawn whole. The blocks are
// composed on a white canvas: a transparent colour shows what lies beneath, and a block's
// disposal (leave, restore to the white background, restore to what was there before) is done
// before the next block is drawn. Interlaced blocks are read in their order.

#include <cstdint>
#include <span>
#include <string>

#include "imaging/codecs/decoded_picture.h"

namespace imaging {

// Throws ImagingError naming `name` when the file is damaged or its canvas is over `maxPixels`.
DecodedPicture DecodeGif(std::span<const std::uint8_t> file, const std::string& name,
                         std::int64_t maxPixels = Bitmap::kMaxPixels);

}  // namespace imaging
