#pragma once
// SmoothStretch: resizes a 24-bit picture in place to an exact size, one axis at a time, the
// horizontal pass first; a pass whose size does not change is skipped. A growing axis is
// interpolated with the four-point cubic Lagrange polynomial, a shrinking axis averages the
// source area under each new pixel (box filter). Integer fixed point throughout; positions and
// weights are computed once per axis in 80-bit long double and cut toward zero, so the bytes are
// the same on every run and every machine with x87 extended precision.
//
// It runs the fastest path this CPU has (cpu_dispatch.h) and, for large pictures, two threads;
// every path gives exactly the bytes of the plain one (smooth_stretch_plain.h). Memory: the new
// picture plus a few rows and tables of O(width + height) entries; no intermediate picture.

#include <array>
#include <cstdint>

#include "imaging/bitmap.h"

namespace imaging {

// Resizes `picture` to width x height. An empty picture is left alone. Throws ImagingError when
// width or height is below 1 (callers clamp to at least 1) or the result would exceed the pixel
// cap; the picture then keeps its former image.
void SmoothStretch(Bitmap& picture, int width, int height);

// Throws SmoothStretch's ImagingError when width or height is below 1; every way into the
// resampler checks its target with it.
void CheckTargetSize(int width, int height);

// The same resize into a new bitmap, leaving `picture` as it is (no copy of it first).
Bitmap SmoothStretched(const Bitmap& picture, int width, int height);

// The same resize written straight into the width x height rectangle at (x, y) of `dest`, which
// must hold it (std::invalid_argument otherwise, as for an empty picture); the rest of `dest` is
// left as it is. The bytes are those of SmoothStretched drawn there.
void SmoothStretchInto(const Bitmap& picture, Bitmap& dest, int x, int y, int width, int height);

// The cubic Lagrange weights of the nodes 0, 1, 2, 3 at x (1 <= x < 2), scaled by 2^20 and cut
// toward zero after adding one half: at x = 1.5 they are -65535, 589824, 589824, -65535.
std::array<std::int32_t, 4> LagrangeWeights(long double x);

}  // namespace imaging
