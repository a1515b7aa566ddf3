#pragma once
// What the fast SmoothStretch does on each axis, with the axis's table in the kernels' layout
// (stretch_kernels.h), made once per call from the tables of stretch_tables.h.

#include <cstdint>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/resample/stretch_kernels.h"

namespace imaging::stretch {

enum class Pass { None, Enlarge, Shrink, ShrinkWide };

struct AxisPlan {
    Pass pass = Pass::None;
    int source = 0;
    int target = 0;
    std::vector<CubicSample> cubic;  // Enlarge: one per new sample
    std::vector<BoxSpan> box;        // Shrink, ShrinkWide: one per new sample
    std::uint32_t factor = 0;        // Shrink: F
    bool runsOnly = false;           // Shrink: no span has a head or a tail (a whole-number ratio)
    int widestSpan = 0;              // Shrink: the most source samples one new sample reads
};

// `unit` is the distance of neighbouring samples: 3 bytes along a row, 1 row down a column.
AxisPlan MakeAxisPlan(int source, int target, int unit);

// Both passes of one SmoothStretch and the kernels that run them.
struct StretchPlan {
    AxisPlan horizontal;
    AxisPlan vertical;
    const Kernels* kernels = nullptr;
};

StretchPlan MakeStretchPlan(int sourceWidth, int sourceHeight, int width, int height, SimdPath path);

}  // namespace imaging::stretch
