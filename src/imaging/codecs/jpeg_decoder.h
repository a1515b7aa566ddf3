#pragma once
// JPEG decoding with libjpeg at full size and with the decoder's default parameters, into a
// 24-bit bitmap. Grey pictures give B = G = R; CMYK pictures (as written by Adobe programs,
// stored inverted) are converted to RGB. A damaged JPEG, also one whose picture data ends before
// its last row, gives an ImagingError whose Japanese message names the file (jpeg_reader.h says
// which of libjpeg's warnings are errors). The rows are decoded straight into the bitmap.

#include <cstdint>
#include <span>
#include <string>

#include "imaging/bitmap.h"
#include "imaging/imaging_error.h"

namespace imaging {

class JpegReader;

// Decodes a JPEG held in memory; `name` is the file name the messages give. Pictures of more
// than `maxPixels` pixels are refused before the decoder allocates its buffers.
Bitmap DecodeJpeg(std::span<const std::uint8_t> file, const std::string& name,
                  std::int64_t maxPixels = Bitmap::kMaxPixels);

// Decodes a JPEG file, read in blocks as the decoder goes.
Bitmap ReadJpegFile(const std::string& path);

// The error of a decoding failure of the file `name` that `reader` met.
ImagingError JpegError(const JpegReader& reader, const std::string& name);

// Reads the header of `reader` and checks the size against `maxPixels`; throws ImagingError
// naming the file.
void ReadJpegHeader(JpegReader& reader, const std::string& name, std::int64_t maxPixels);

// Starts decoding; throws ImagingError naming the file.
void StartJpeg(JpegReader& reader, const std::string& name);

}  // namespace imaging
