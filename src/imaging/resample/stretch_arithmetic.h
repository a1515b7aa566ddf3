#pragma once
// The scalar arithmetic of SmoothStretch, one copy for every path: the plain path, the scalar
// kernels and the last bytes of a row that the vector kernels leave over. The vector kernels do
// the same arithmetic in their lanes; these are what their results are held to.

#include <cstddef>
#include <cstdint>

#include "imaging/resample/stretch_kernels.h"
#include "imaging/resample/stretch_tables.h"

namespace imaging::stretch {

// --- Enlarging ---------------------------------------------------------------------------------

// One half plus the four taps, each sample times its weight.
inline std::int32_t CubicSum(const std::int32_t* weight, std::int32_t s0, std::int32_t s1, std::int32_t s2,
                             std::int32_t s3) {
    return kEnlargeBias + weight[0] * s0 + weight[1] * s1 + weight[2] * s2 + weight[3] * s3;
}

// The byte of a cubic sum: 0 below 0, 255 above 255 x 2^20, bits 20...27 in between.
inline std::uint8_t CubicByte(std::int32_t sum) {
    if (sum < 0) {
        return 0;
    }
    if (sum > kEnlargeTop) {
        return 255;
    }
    return static_cast<std::uint8_t>(sum >> 20);
}

// Byte b of a new row of a vertical enlarge.
inline std::uint8_t CubicColumnByte(const std::uint8_t* const* rows, const std::int32_t* weight,
                                    std::size_t b) {
    return CubicByte(CubicSum(weight, rows[0][b], rows[1][b], rows[2][b], rows[3][b]));
}

// --- Shrinking ---------------------------------------------------------------------------------

// The 32-bit sum of one new byte: one half of a source pixel, the plain total of the wholly
// covered samples times 2^18, and the partly covered samples already times their covers.
inline std::uint32_t BoxSum(std::uint32_t whole, std::uint32_t headPart, std::uint32_t tailPart) {
    return kShrinkBias + (whole << 18) + headPart + tailPart;
}

// The byte of a 32-bit sum: bits 40...47 of sum x F.
inline std::uint8_t BoxByte(std::uint32_t sum, std::uint32_t factor) {
    return static_cast<std::uint8_t>((std::uint64_t{sum} * factor) >> kFactorShift);
}

// The byte of a wide shrink's 64-bit sum: the sum over the total coverage.
inline std::uint8_t WideByte(std::uint64_t sum, std::uint64_t total) {
    return static_cast<std::uint8_t>(sum / total);
}

// Byte b of a new row of a vertical shrink.
inline std::uint8_t BoxColumnByte(const BoxRows& rows, std::uint32_t factor, std::size_t b) {
    std::uint32_t whole = 0;
    for (int r = 0; r < rows.count; ++r) {
        whole += rows.run[r][b];
    }
    const std::uint32_t head = rows.head != nullptr ? rows.head[b] * rows.headCover : 0;
    const std::uint32_t tail = rows.tail != nullptr ? rows.tail[b] * rows.tailCover : 0;
    return BoxByte(BoxSum(whole, head, tail), factor);
}

}  // namespace imaging::stretch
