// The fast paths' kernels in plain C++: for CPUs without SSE4.1, and the wide shrinks of every
// path. The arithmetic is the plain path's, over the fast paths' tables.

#include "stretch_kernels.h"
#include "stretch_tables.h"

namespace imaging::stretch {

namespace {

// Maps a biased sum at scale 2^20 to a byte. Both limits are tested before the cast, because
// narrowing keeps only the low eight bits: 256 would come out as 0 and -1 as 255. For a sum inside
// the range the shift drops the fraction, so 200 x 2^20 + 2^19 gives 200.
std::uint8_t CubicByte(std::int32_t sum) {
    if (sum < 0) {
        return 0;
    }
    if (sum > kEnlargeTop) {
        return 255;
    }
    return static_cast<std::uint8_t>(sum >> 20);
}

// Multiplying by the factor and shifting stands in for a division by the span's total cover. The
// sum is widened first because the wanted byte lies above bit 31 of the product. Nothing is
// clamped, so the factor has to match the covers that went into the sum.
std::uint8_t BoxByte(std::uint32_t sum, std::uint32_t factor) {
    return static_cast<std::uint8_t>((std::uint64_t{sum} * factor) >> kFactorShift);
}

void CubicRow(const std::uint8_t* in, std::uint8_t* out, const CubicSample* samples, int count) {
    for (int t = 0; t < count; ++t) {
        const CubicSample& k = samples[t];
        // Taps are byte offsets of a pixel's first byte, not pixel numbers: a tap of 12 reads
        // bytes 12, 13 and 14, the fifth pixel.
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
        for (int c = 0; c < 3; ++c) {
            std::uint32_t whole = 0;
            const std::uint8_t* p = in + span.first + c;
            for (int j = 0; j < span.count; ++j, p += 3) {
                whole += *p;
            }
            // Whole pixels weigh 2^18 each, so their bytes are added first and scaled once. This
            // limits the span: 64 pixels of 255 give 4,278,190,080, just below 2^32, while 65
            // would wrap. BoxRowWide sums in 64 bits for that reason.
            std::uint32_t sum = kShrinkBias + (whole << 18);
            // With kRunsOnly the partial end pixels are ignored altogether, so that variant fits
            // only spans whose two covers are zero.
            if constexpr (!kRunsOnly) {
                sum += in[span.head + c] * span.headCover + in[span.tail + c] * span.tailCover;
            }
            *out++ = BoxByte(sum, factor);
        }
    }
}

void CubicColumns(const std::uint8_t* const* rows, const std::int32_t* weight, std::uint8_t* out,
                  std::size_t bytes) {
    for (std::size_t b = 0; b < bytes; ++b) {
        out[b] = CubicByte(kEnlargeBias + weight[0] * rows[0][b] + weight[1] * rows[1][b] +
                           weight[2] * rows[2][b] + weight[3] * rows[3][b]);
    }
}

// A null head or tail means that the span has no partial row at that end; its cover is then not
// read.
void BoxColumns(const BoxRows& rows, std::uint32_t factor, std::uint8_t* out, std::size_t bytes) {
    for (std::size_t b = 0; b < bytes; ++b) {
        std::uint32_t whole = 0;
        for (int r = 0; r < rows.count; ++r) {
            whole += rows.run[r][b];
        }
        std::uint32_t sum = kShrinkBias + (whole << 18);
        if (rows.head != nullptr) {
            sum += rows.head[b] * rows.headCover;
        }
        if (rows.tail != nullptr) {
            sum += rows.tail[b] * rows.tailCover;
        }
        out[b] = BoxByte(sum, factor);
    }
}

}  // namespace

const Kernels& ScalarKernels() {
    static const Kernels kernels{CubicAcrossByRows<CubicRow>, BoxAcrossByRows<BoxRowWith<false>>,
                                 BoxAcrossByRows<BoxRowWith<true>>, CubicColumns, BoxColumns};
    return kernels;
}

void BoxRowWide(const std::uint8_t* in, std::uint8_t* out, const BoxSpan* spans, int count) {
    for (int i = 0; i < count; ++i) {
        const BoxSpan& span = spans[i];
        // Each span is divided by its own total, which must not be zero, instead of being scaled
        // by a shared factor.
        const std::uint64_t total = SpanTotal(span);
        for (int c = 0; c < 3; ++c) {
            std::uint64_t whole = 0;
            const std::uint8_t* p = in + span.first + c;
            for (int j = 0; j < span.count; ++j, p += 3) {
                whole += *p;
            }
            // Head and tail are read even when their cover is 0, so both offsets must lie inside
            // the row.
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

// Expects sums that began at kShrinkBias and the total of the span just added. Putting the bias
// back lets the caller reuse the buffer for the next row without filling it again.
void FinishRowWide(std::uint64_t* sums, std::uint64_t total, std::uint8_t* out, std::size_t bytes) {
    for (std::size_t b = 0; b < bytes; ++b) {
        out[b] = static_cast<std::uint8_t>(sums[b] / total);
        sums[b] = kShrinkBias;
    }
}

}  // namespace imaging::stretch
