// The fast paths' kernels in plain C++: for CPUs without SSE4.1, and the wide shrinks of every
// path. The arithmetic is the plain path's, over the fast paths' tables.

#include <algorithm>

#include "imaging/resample/stretch_kernels.h"
#include "imaging/resample/stretch_tables.h"

namespace imaging::stretch {

namespace {

std::uint8_t CubicByte(std::int32_t sum) {
    if (sum < 0) {
        return 0;
    }
    if (sum > kEnlargeTop) {
        return 255;
    }
    return static_cast<std::uint8_t>(sum >> 20);
}

std::uint8_t BoxByte(std::uint32_t sum, std::uint32_t factor) {
    return static_cast<std::uint8_t>((std::uint64_t{sum} * factor) >> kFactorShift);
}

void CubicRow(const std::uint8_t* in, std::uint8_t* out, const CubicSample* samples, int count) {
    for (int t = 0; t < count; ++t) {
        const CubicSample& k = samples[t];
        for (int c = 0; c < 3; ++c) {
            *out++ =
                CubicByte(kEnlargeBias + k.weight[0] * in[k.tap[0] + c] + k.weight[1] * in[k.tap[1] + c] +
                          k.weight[2] * in[k.tap[2] + c] + k.weight[3] * in[k.tap[3] + c]);
        }
    }
}

template <bool kRunsOnly>
void BoxRowWith(const std::uint8_t* in, std::uint8_t* out, const BoxSpan* spans, int count,
                std::uint32_t factor) {
    for (int i = 0; i < count; ++i) {
        const BoxSpan& span = spans[i];
        std::uint32_t whole[3] = {0, 0, 0};
        const std::uint8_t* p = in + span.first;
        for (int j = 0; j < span.count; ++j, p += 3) {
            whole[0] += p[0];
            whole[1] += p[1];
            whole[2] += p[2];
        }
        for (int c = 0; c < 3; ++c) {
            std::uint32_t sum = kShrinkBias + (whole[c] << 18);
            if constexpr (!kRunsOnly) {
                sum += in[span.head + c] * span.headCover + in[span.tail + c] * span.tailCover;
            }
            *out++ = BoxByte(sum, factor);
        }
    }
}

void CubicColumns(const std::uint8_t* const* rows, const std::int32_t* weight, std::uint8_t* out,
                  std::size_t bytes) {
    // Locals, so that the compiler knows the stores to `out` change neither (and vectorises).
    const std::uint8_t* r0 = rows[0];
    const std::uint8_t* r1 = rows[1];
    const std::uint8_t* r2 = rows[2];
    const std::uint8_t* r3 = rows[3];
    const std::int32_t w0 = weight[0];
    const std::int32_t w1 = weight[1];
    const std::int32_t w2 = weight[2];
    const std::int32_t w3 = weight[3];
    for (std::size_t b = 0; b < bytes; ++b) {
        out[b] = CubicByte(kEnlargeBias + w0 * r0[b] + w1 * r1[b] + w2 * r2[b] + w3 * r3[b]);
    }
}

// A few hundred bytes at a time, row after row, so that the compiler can vectorise the sums.
void BoxColumns(const BoxRows& rows, std::uint32_t factor, std::uint8_t* out, std::size_t bytes) {
    constexpr std::size_t kChunk = 256;
    std::uint32_t sums[kChunk];
    for (std::size_t from = 0; from < bytes; from += kChunk) {
        const std::size_t n = std::min(kChunk, bytes - from);
        std::fill(sums, sums + n, 0U);
        for (int r = 0; r < rows.count; ++r) {
            const std::uint8_t* row = rows.run[r] + from;
            for (std::size_t b = 0; b < n; ++b) {
                sums[b] += row[b];
            }
        }
        for (std::size_t b = 0; b < n; ++b) {
            sums[b] = kShrinkBias + (sums[b] << 18);
        }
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
    static const Kernels kernels{false,
                                 CubicAcrossByRows<CubicRow>,
                                 BoxAcrossByRows<BoxRowWith<false>>,
                                 BoxAcrossByRows<BoxRowWith<true>>,
                                 CubicColumns,
                                 BoxColumns};
    return kernels;
}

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
            const std::uint64_t sum = kShrinkBias + (whole << 18) +
                                      std::uint64_t{in[span.head + c]} * span.headCover +
                                      std::uint64_t{in[span.tail + c]} * span.tailCover;
            *out++ = static_cast<std::uint8_t>(sum / total);
        }
    }
}

void AddRowWide(std::uint64_t* sums, const std::uint8_t* row, std::uint32_t cover, std::size_t bytes) {
    for (std::size_t b = 0; b < bytes; ++b) {
        sums[b] += std::uint64_t{row[b]} * cover;
    }
}

void FinishRowWide(std::uint64_t* sums, std::uint64_t total, std::uint8_t* out, std::size_t bytes) {
    for (std::size_t b = 0; b < bytes; ++b) {
        out[b] = static_cast<std::uint8_t>(sums[b] / total);
        sums[b] = kShrinkBias;
    }
}

}  // namespace imaging::stretch
