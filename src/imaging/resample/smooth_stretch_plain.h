#pragma once
// The plain SmoothStretch: the fixed-point arithmetic written out one output byte at a time, in
// the order the definition gives it (one temporary picture, the horizontal pass first, the
// vertical shrink over one row of sums per colour byte). It is the readable reference of the
// arithmetic; SmoothStretch runs faster paths that give exactly its bytes, and the tests hold
// every one of them to it.

#include "imaging/bitmap.h"

namespace imaging {

// The same contract as SmoothStretch (smooth_stretch.h).
void SmoothStretchPlain(Bitmap& picture, int width, int height);

}  // namespace imaging
