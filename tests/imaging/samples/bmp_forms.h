#pragma once
// BMP files in every form the reader accepts, written from a picture, for round trips.

#include <array>
#include <cstdint>
#include <vector>

#include "imaging/bitmap.h"

namespace samples {

struct BmpForm {
    int bitsPerPixel = 24;           // 1, 4, 8, 16, 24, 32
    std::uint32_t compression = 0;   // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    std::uint32_t headerBytes = 40;  // 12 (OS/2 core), 40, 52, 56, 108, 124
    bool topDown = false;
    std::array<std::uint32_t, 3> masks{0x7C00, 0x03E0, 0x001F};  // red, green, blue (bit fields)
};

// Encodes `picture` in `form`. Palette forms (up to 8 bits) need a picture of at most 2^bits
// colours; their palette lists the colours in order of first appearance.
std::vector<std::uint8_t> EncodeBmpForm(const imaging::Bitmap& picture, const BmpForm& form);

// The picture a correct reader gives back for EncodeBmpForm(picture, form): the same picture,
// with each component cut to its mask's bits and scaled back to 0 ... 255 in the 16- and 32-bit
// forms.
imaging::Bitmap AsDecoded(const imaging::Bitmap& picture, const BmpForm& form);

// Little-endian writers for hand-made files.
void Put16(std::vector<std::uint8_t>& file, std::size_t at, std::uint16_t value);
void Put32(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value);

}  // namespace samples
