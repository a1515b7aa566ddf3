// The fast paths' kernels in plain C++: for CPUs without SSE4.1, and the wide shrinks of every
// path. The arithmetic is the plain path's, over the fast paths' tables.

#include <algorithm>

#include "imaging/resample/stretch_arithmetic.h"
#include "imaging/resample/stretch_kernels.h"
#include "imaging/resample/stretch_tables.h"

namespace imaging::stretch {

namespace {

// A tap is the byte offset of a source pixel's first colour byte, so adding c picks the same
// colour in all four taps. Output is packed: 3 x count bytes.
void CubicRow(const std::uint8_t* in, std::uint8_t* out, const CubicSample* samples, int count) {
    for (int t = 0; t < count; ++t) {
        const CubicSample& k = samples[t];
        for (int c = 0; c < 3; ++c) {
            *out++ = CubicByte(
                CubicSum(k.weight, in[k.tap[0] + c], in[k.tap[1] + c], in[k.tap[2] + c], in[k.tap[3] + c]));
        }
    }
}

// With kRunsOnly the head and tail offsets are never read. Without it both are read even where a
// cover is 0, so they must still point at readable pixels.
template <bool kRunsOnly>
void BoxRowWith(const std::uint8_t* in, std::uint8_t* out, const BoxSpan* spans, int count,
                std::uint32_t factor) {
    for (int i = 0; i < count; ++i) {
        const BoxSpan& span = spans[i];
        // 32 bits are enough for runs of up to 64 pixels: 64 x 255 x 2^18 = 4278190080, just below
        // 2^32 = 4294967296.
        std::uint32_t whole[3] = {0, 0, 0};
        const std::uint8_t* p = in + span.first;
        for (int j = 0; j < span.count; ++j, p += 3) {
            whole[0] += p[0];
            whole[1] += p[1];
            whole[2] += p[2];
        }
        for (int c = 0; c < 3; ++c) {
            if constexpr (kRunsOnly) {
                *out++ = BoxByte(BoxSum(whole[c], 0, 0), factor);
            } else {
                *out++ = BoxByte(
                    BoxSum(whole[c], in[span.head + c] * span.headCover, in[span.tail + c] * span.tailCover),
                    factor);
            }
        }
    }
}

void CubicColumns(const std::uint8_t* const* rows, const std::int32_t* weight, std::uint8_t* out,
                  std::size_t bytes) {
    // Copies, so that the compiler knows the stores to `out` change neither (and vectorises).
    const std::uint8_t* const r[4] = {rows[0], rows[1], rows[2], rows[3]};
    const std::int32_t w[4] = {weight[0], weight[1], weight[2], weight[3]};
    for (std::size_t b = 0; b < bytes; ++b) {
        out[b] = CubicColumnByte(r, w, b);
    }
}

// A few hundred bytes at a time, row after row, so that the compiler can vectorise the sums.
void BoxColumns(const BoxRows& rows, std::uint32_t factor, std::uint8_t* out, std::size_t bytes) {
    constexpr std::size_t kChunk = 256;
    std::uint32_t sums[kChunk];
    for (std::size_t from = 0; from < bytes; from += kChunk) {
        // The last chunk may be short: 600 bytes go as 256, 256 and 88.
        const std::size_t n = std::min(kChunk, bytes - from);
        std::fill(sums, sums + n, 0U);
        for (int r = 0; r < rows.count; ++r) {
            const std::uint8_t* row = rows.run[r] + from;
            for (std::size_t b = 0; b < n; ++b) {
                sums[b] += row[b];
            }
        }
        // This scales the whole rows by 2^18 and adds the rounding bias once. It has to come
        // before the head and tail, whose covers are already in units of 2^18.
        for (std::size_t b = 0; b < n; ++b) {
            sums[b] = BoxSum(sums[b], 0, 0);
        }
        // A null head or tail means that no partly covered row exists on that side.
        if (rows.head != nullptr) {
            for (std::size_t b = 0; b < n; ++b) {
                sums[b] += rows.head[from + b] * rows.headCover;
            }
        }
        if (rows.tail != nullptr) {
            for (std::size_t b = 0; b < n; ++b) {
                sums[b] += rows.tail[from + b] * rows.tailCover;
            }
        }
        for (std::size_t b = 0; b < n; ++b) {
            out[from + b] = BoxByte(sums[b], factor);
        }
    }
}

}  // namespace

const Kernels& ScalarKernels() {
    // The initialisers follow the field order of Kernels, with usesScratch first. Both box entries
    // have the same type, so swapping them would still compile, but partly covered edge pixels
    // would then be dropped.
    static const Kernels kernels{false,
                                 CubicAcrossByRows<CubicRow>,
                                 BoxAcrossByRows<BoxRowWith<false>>,
                                 BoxAcrossByRows<BoxRowWith<true>>,
                                 CubicColumns,
                                 BoxColumns};
    return kernels;
}

// For runs too long for 32-bit sums: 65 x 255 x 2^18 already exceeds 2^32. Each span is divided by
// its own total instead of sharing one factor.
void BoxRowWide(const std::uint8_t* in, std::uint8_t* out, const BoxSpan* spans, int count) {
    for (int i = 0; i < count; ++i) {
        const BoxSpan& span = spans[i];
        const std::uint64_t total = SpanTotal(span);
        for (int c = 0; c < 3; ++c) {
            std::uint64_t whole = 0;
            const std::uint8_t* p = in + span.first + c;
            for (int j = 0; j < span.count; ++j, p += 3) {
                whole += *p;
            }
            // Each byte is widened before its multiplication, so the products are 64-bit too.
            const std::uint64_t sum = kShrinkBias + (whole << 18) +
                                      std::uint64_t{in[span.head + c]} * span.headCover +
                                      std::uint64_t{in[span.tail + c]} * span.tailCover;
            *out++ = WideByte(sum, total);
        }
    }
}

// Adds one source row, weighted by its cover, to the running sums. The sums must hold kShrinkBias
// before the first row, the state FinishRowWide leaves behind.
void AddRowWide(std::uint64_t* sums, const std::uint8_t* row, std::uint32_t cover, std::size_t bytes) {
    for (std::size_t b = 0; b < bytes; ++b) {
        sums[b] += std::uint64_t{row[b]} * cover;
    }
}

void FinishRowWide(std::uint64_t* sums, std::uint64_t total, std::uint8_t* out, std::size_t bytes) {
    for (std::size_t b = 0; b < bytes; ++b) {
        out[b] = WideByte(sums[b], total);
        // Restarts the sum at the bias rather than 0, so the next output row can be accumulated at
        // once and still rounds correctly.
        sums[b] = kShrinkBias;
    }
}

}  // namespace imaging::stretch
