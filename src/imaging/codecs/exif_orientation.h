#pragma once
// The orientation tag of EXIF data: how the stored picture is turned or mirrored to be shown the
// right way up. The values are EXIF's: 1 as stored, 2 mirrored left to right, 3 turned half
// round, 4 mirrored top to bottom, 5 mirrored along the main diagonal, 6 turned a quarter
// clockwise, 7 mirrored along the other diagonal, 8 turned a quarter anticlockwise.

#include <cstdint>
#include <span>

namespace imaging {

// The orientation in EXIF data (a TIFF header and its first directory, with or without the
// "Exif\0\0" prefix of a JPEG segment); 1 when the data holds none, is damaged, or holds a value
// outside 1 ... 8.
int ExifOrientation(std::span<const std::uint8_t> exif);

// The orientation of a JPEG file from its first bytes: the EXIF segment (APP1) among the segments
// before the picture data; 1 when there is none within `start`.
int JpegOrientation(std::span<const std::uint8_t> start);

}  // namespace imaging
