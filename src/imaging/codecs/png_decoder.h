#pragma once
// PNG decoding with libspng: every colour type and bit depth, transparency (alpha or tRNS)
// flattened, 16-bit components rounded (pixel_conversion.h), the EXIF orientation of an eXIf
// chunk before the picture data. Rows come top to bottom (RowDecoder), so a fitted PNG streams
// into the resampler; an interlaced PNG is decoded whole first.
//
// A PNG is read only when it is whole: its chunks lead to an IEND chunk that ends the file, and
// every checksum up to it is right (of the picture data's chunks as of the others, text too). A file cut
// short, without IEND, with bytes after it, or with a chunk whose checksum is wrong is refused
// like any damaged picture, wherever the damage lies.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "imaging/codecs/row_decoder.h"

namespace imaging {

// Reads the header of the PNG in `file` (which must outlive the decoder); throws ImagingError
// naming `name` when it is damaged or its picture is over `maxPixels`.
std::unique_ptr<RowDecoder> OpenPng(std::span<const std::uint8_t> file, const std::string& name,
                                    std::int64_t maxPixels = Bitmap::kMaxPixels);

}  // namespace imaging
