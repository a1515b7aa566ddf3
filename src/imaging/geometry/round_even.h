#pragma once
// RoundEven: to the nearest integer, halves to the even neighbour (RoundEven(110.5) = 110,
// RoundEven(111.5) = 112), in 80-bit extended precision. All screen and preview geometry uses it.

#include <cmath>

namespace imaging {

// The argument must lie within the range of int; geometry values always do.
inline int RoundEven(long double value) {
    // nearbyintl rounds in the current mode, which is the default "to nearest, ties to even".
    return static_cast<int>(std::nearbyintl(value));
}

// Half of a difference of sizes: the offset that centres one side within another. Halving an
// integer is exact, so an odd difference is a tie that goes to the even neighbour.
inline int HalfOf(int difference) { return RoundEven(static_cast<long double>(difference) / 2); }

}  // namespace imaging
