#pragma once
// The inner loops of the fast SmoothStretch, one set per SimdPath, over per-axis tables laid out
// for them (stretch_plan.h). Each kernel gives exactly the bytes of the plain path's arithmetic.
//
// Memory: horizontal kernels may read up to PixelBuffer::kReadSlack bytes past the last pixel of
// their input rows (that memory must be readable; its bytes do not matter) and write exactly the
// bytes of their output rows. Vertical kernels read and write exactly `bytes` bytes per row.

#include <cstddef>
#include <cstdint>

#include "imaging/resample/cpu_dispatch.h"

namespace imaging::stretch {

// One new sample of an enlarge: its four taps (byte offsets in the row for the horizontal pass,
// row indices for the vertical one), already clamped to the source, and their weights.
struct alignas(16) CubicSample {
    std::int32_t tap[4];
    std::int32_t weight[4];
};

// One new sample of a shrink: an optional partly covered source sample first (`head`, cover 0
// when there is none), a run of `count` wholly covered samples from `first` on, and an optional
// partly covered sample last (`tail`, cover 0 when there is none). Positions are byte offsets
// (horizontal) or row indices (vertical); an absent head or tail still names a readable sample.
struct BoxSpan {
    std::int32_t head;
    std::uint32_t headCover;
    std::int32_t first;
    std::int32_t count;
    std::int32_t tail;
    std::uint32_t tailCover;
};

// The source rows of one new row of a vertical shrink, as a BoxSpan names them.
struct BoxRows {
    const std::uint8_t* head = nullptr;  // null when the cover is 0
    std::uint32_t headCover = 0;
    const std::uint8_t* const* run = nullptr;
    int count = 0;
    const std::uint8_t* tail = nullptr;  // null when the cover is 0
    std::uint32_t tailCover = 0;
};

// The horizontal pass works on strips of up to kStripRows rows at a time, so that a kernel can
// give each row a lane of its own and share every weight, cover and table look-up among them.
constexpr int kStripRows = 8;

struct AcrossStrip {
    const std::uint8_t* in[kStripRows] = {};  // rows from `rows` on repeat the last real one
    std::uint8_t* out[kStripRows] = {};       // written exactly, the first `rows` of them only
    int rows = 0;
    std::size_t inBytes = 0;          // 3 x source width
    std::size_t outBytes = 0;         // 3 x new width
    std::uint8_t* scratch = nullptr;  // StripScratchBytes(inBytes, outBytes) bytes of working space
};

std::size_t StripScratchBytes(std::size_t inBytes, std::size_t outBytes);

struct Kernels {
    // The horizontal kernels use AcrossStrip::scratch (the others work row by row without it).
    bool usesScratch = false;
    // Horizontal enlarge of a strip into `count` new pixels per row.
    void (*cubicAcross)(const AcrossStrip& strip, const CubicSample* samples, int count) = nullptr;
    // Horizontal shrink of a strip (at most 64 source pixels per new one); `boxAcrossRuns` serves
    // tables whose spans have no head and no tail (whole-number ratios).
    void (*boxAcross)(const AcrossStrip& strip, const BoxSpan* spans, int count,
                      std::uint32_t factor) = nullptr;
    void (*boxAcrossRuns)(const AcrossStrip& strip, const BoxSpan* spans, int count,
                          std::uint32_t factor) = nullptr;
    // Vertical enlarge: out[b] from rows[0...3][b] with the four weights.
    void (*cubicColumns)(const std::uint8_t* const* rows, const std::int32_t* weight, std::uint8_t* out,
                         std::size_t bytes) = nullptr;
    // Vertical shrink (at most 64 source rows per new one): one new row from all its source rows.
    void (*boxColumns)(const BoxRows& rows, std::uint32_t factor, std::uint8_t* out,
                       std::size_t bytes) = nullptr;
};

// Kernels of one row at a time, run over a strip row by row.
using CubicRowKernel = void (*)(const std::uint8_t* in, std::uint8_t* out, const CubicSample* samples,
                                int count);
using BoxRowKernel = void (*)(const std::uint8_t* in, std::uint8_t* out, const BoxSpan* spans, int count,
                              std::uint32_t factor);

template <CubicRowKernel kRow>
void CubicAcrossByRows(const AcrossStrip& strip, const CubicSample* samples, int count) {
    for (int r = 0; r < strip.rows; ++r) {
        kRow(strip.in[r], strip.out[r], samples, count);
    }
}

template <BoxRowKernel kRow>
void BoxAcrossByRows(const AcrossStrip& strip, const BoxSpan* spans, int count, std::uint32_t factor) {
    for (int r = 0; r < strip.rows; ++r) {
        kRow(strip.in[r], strip.out[r], spans, count, factor);
    }
}

const Kernels& KernelsFor(SimdPath path);

const Kernels& ScalarKernels();
#if defined(__x86_64__) || defined(__i386__)
const Kernels& Sse41Kernels();
const Kernels& Avx2Kernels();
#endif

// Wide shrinks (more than 64 source pixels per new one): 64-bit sums divided by the total
// coverage, the same on every path.
void BoxRowWide(const std::uint8_t* in, std::uint8_t* out, const BoxSpan* spans, int count);
void AddRowWide(std::uint64_t* sums, const std::uint8_t* row, std::uint32_t cover, std::size_t bytes);
void FinishRowWide(std::uint64_t* sums, std::uint64_t total, std::uint8_t* out, std::size_t bytes);

// The total coverage of a span: what a wide shrink divides by.
inline std::uint64_t SpanTotal(const BoxSpan& span) {
    return std::uint64_t{span.headCover} + (std::uint64_t{static_cast<std::uint32_t>(span.count)} << 18) +
           span.tailCover;
}

}  // namespace imaging::stretch
