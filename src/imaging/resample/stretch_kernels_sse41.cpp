// The fast paths' kernels with SSE4.1: four 32-bit lanes. The weights (2^20) and covers (2^18)
// need 32-bit products, so the multiplies are pmulld; a shrink's byte is bits 40...47 of a 64-bit
// product, taken with pmuludq and a byte shuffle. Compiled for SSE4.1 through function
// attributes (not file flags), so that nothing of this file can end up in code that runs on a CPU
// without it, and every build that takes the library's sources (the fuzzers too) compiles it the
// same way.

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstring>

#include "imaging/resample/stretch_arithmetic.h"
#include "imaging/resample/stretch_kernels.h"
#include "imaging/resample/stretch_tables.h"

#define KELVANE_SSE41 __attribute__((target("sse4.1")))

namespace imaging::stretch {

namespace {

KELVANE_SSE41 inline __m128i Load4(const std::uint8_t* p) {
    std::int32_t value;
    std::memcpy(&value, p, sizeof value);
    return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(value));
}

KELVANE_SSE41 inline void Store12(std::uint8_t* p, __m128i bytes) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), bytes);
    const std::int32_t last = _mm_extract_epi32(bytes, 2);
    std::memcpy(p + 8, &last, sizeof last);
}

KELVANE_SSE41 inline void Store3(std::uint8_t* p, __m128i bytes) {
    const std::int32_t value = _mm_cvtsi128_si32(bytes);
    std::memcpy(p, &value, 3);
}

// --- Enlarging ---------------------------------------------------------------------------------

// sum = 2^19 + w0 s0 + w1 s1 + w2 s2 + w3 s3 for the three bytes of one new pixel (lane 3 is the
// next pixel's first byte, carried along and dropped).
KELVANE_SSE41 inline __m128i CubicPixel(const std::uint8_t* in, const CubicSample& k) {
    const __m128i w = _mm_load_si128(reinterpret_cast<const __m128i*>(k.weight));
    __m128i sum = _mm_set1_epi32(kEnlargeBias);
    sum = _mm_add_epi32(sum, _mm_mullo_epi32(Load4(in + k.tap[0]), _mm_shuffle_epi32(w, 0x00)));
    sum = _mm_add_epi32(sum, _mm_mullo_epi32(Load4(in + k.tap[1]), _mm_shuffle_epi32(w, 0x55)));
    sum = _mm_add_epi32(sum, _mm_mullo_epi32(Load4(in + k.tap[2]), _mm_shuffle_epi32(w, 0xAA)));
    sum = _mm_add_epi32(sum, _mm_mullo_epi32(Load4(in + k.tap[3]), _mm_shuffle_epi32(w, 0xFF)));
    // Negative sums give 0 and sums above 255 x 2^20 give 255: an arithmetic shift by 20 and the
    // saturating packs do exactly that.
    return _mm_srai_epi32(sum, 20);
}

KELVANE_SSE41 void CubicRow(const std::uint8_t* in, std::uint8_t* out, const CubicSample* samples,
                            int count) {
    const __m128i squeeze = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int t = 0;
    for (; t + 4 <= count; t += 4, out += 12) {
        const __m128i p01 = _mm_packs_epi32(CubicPixel(in, samples[t]), CubicPixel(in, samples[t + 1]));
        const __m128i p23 = _mm_packs_epi32(CubicPixel(in, samples[t + 2]), CubicPixel(in, samples[t + 3]));
        Store12(out, _mm_shuffle_epi8(_mm_packus_epi16(p01, p23), squeeze));
    }
    for (; t < count; ++t, out += 3) {
        const __m128i p = _mm_packs_epi32(CubicPixel(in, samples[t]), _mm_setzero_si128());
        Store3(out, _mm_packus_epi16(p, p));
    }
}

// --- Shrinking ---------------------------------------------------------------------------------

// Bits 40...47 of sum x F for four sums, as the four bytes of lane `slot` (0...3) of the result,
// every other byte 0: pmuludq multiplies lanes 0 and 2, and lanes 1 and 3 after a shift; byte 5
// of each 64-bit product is the wanted byte.
struct BoxBytes {
    __m128i even[4];
    __m128i odd[4];

    KELVANE_SSE41 BoxBytes() {
        for (int slot = 0; slot < 4; ++slot) {
            alignas(16) std::int8_t e[16];
            alignas(16) std::int8_t o[16];
            std::memset(e, -1, sizeof e);
            std::memset(o, -1, sizeof o);
            e[4 * slot] = 5;
            e[4 * slot + 2] = 13;
            o[4 * slot + 1] = 5;
            o[4 * slot + 3] = 13;
            even[slot] = _mm_load_si128(reinterpret_cast<const __m128i*>(e));
            odd[slot] = _mm_load_si128(reinterpret_cast<const __m128i*>(o));
        }
    }

    KELVANE_SSE41 __m128i Of(__m128i sums, __m128i factor, int slot) const {
        const __m128i low = _mm_mul_epu32(sums, factor);
        const __m128i high = _mm_mul_epu32(_mm_srli_epi64(sums, 32), factor);
        return _mm_or_si128(_mm_shuffle_epi8(low, even[slot]), _mm_shuffle_epi8(high, odd[slot]));
    }
};

// The sums of one new pixel's three bytes (lane 3 carried along): 2^17 + head x cover + the run
// x 2^18 + tail x cover, in 32 bits as the plain path has them.
template <bool kRunsOnly>
KELVANE_SSE41 inline __m128i BoxPixel(const std::uint8_t* in, const BoxSpan& span) {
    __m128i whole = _mm_setzero_si128();
    const std::uint8_t* p = in + span.first;
    for (int j = 0; j < span.count; ++j, p += 3) {
        whole = _mm_add_epi32(whole, Load4(p));
    }
    __m128i sum = _mm_add_epi32(_mm_set1_epi32(kShrinkBias), _mm_slli_epi32(whole, 18));
    if constexpr (!kRunsOnly) {
        sum = _mm_add_epi32(
            sum, _mm_mullo_epi32(Load4(in + span.head), _mm_set1_epi32(static_cast<int>(span.headCover))));
        sum = _mm_add_epi32(
            sum, _mm_mullo_epi32(Load4(in + span.tail), _mm_set1_epi32(static_cast<int>(span.tailCover))));
    }
    return sum;
}

template <bool kRunsOnly>
KELVANE_SSE41 void BoxRow(const std::uint8_t* in, std::uint8_t* out, const BoxSpan* spans, int count,
                          std::uint32_t factor) {
    static const BoxBytes bytes;
    const __m128i f = _mm_set1_epi32(static_cast<int>(factor));
    // Four pixels give 16 bytes with the fourth of each empty; the shuffle closes the gaps.
    const __m128i squeeze = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int i = 0;
    for (; i + 4 <= count; i += 4, out += 12) {
        __m128i packed = bytes.Of(BoxPixel<kRunsOnly>(in, spans[i]), f, 0);
        packed = _mm_or_si128(packed, bytes.Of(BoxPixel<kRunsOnly>(in, spans[i + 1]), f, 1));
        packed = _mm_or_si128(packed, bytes.Of(BoxPixel<kRunsOnly>(in, spans[i + 2]), f, 2));
        packed = _mm_or_si128(packed, bytes.Of(BoxPixel<kRunsOnly>(in, spans[i + 3]), f, 3));
        Store12(out, _mm_shuffle_epi8(packed, squeeze));
    }
    for (; i < count; ++i, out += 3) {
        Store3(out, bytes.Of(BoxPixel<kRunsOnly>(in, spans[i]), f, 0));
    }
}

// --- Vertical passes: four bytes of a row per lane group ---------------------------------------

struct CubicWeights {
    __m128i w[4];
};

KELVANE_SSE41 inline __m128i CubicFour(const std::uint8_t* const* rows, const CubicWeights& k,
                                       std::size_t b) {
    __m128i sum = _mm_add_epi32(_mm_set1_epi32(kEnlargeBias), _mm_mullo_epi32(Load4(rows[0] + b), k.w[0]));
    sum = _mm_add_epi32(sum, _mm_mullo_epi32(Load4(rows[1] + b), k.w[1]));
    sum = _mm_add_epi32(sum, _mm_mullo_epi32(Load4(rows[2] + b), k.w[2]));
    sum = _mm_add_epi32(sum, _mm_mullo_epi32(Load4(rows[3] + b), k.w[3]));
    return _mm_srai_epi32(sum, 20);
}

KELVANE_SSE41 void CubicColumns(const std::uint8_t* const* rows, const std::int32_t* weight,
                                std::uint8_t* out, std::size_t bytes) {
    const CubicWeights k{{_mm_set1_epi32(weight[0]), _mm_set1_epi32(weight[1]), _mm_set1_epi32(weight[2]),
                          _mm_set1_epi32(weight[3])}};
    std::size_t b = 0;
    for (; b + 16 <= bytes; b += 16) {
        const __m128i low = _mm_packs_epi32(CubicFour(rows, k, b), CubicFour(rows, k, b + 4));
        const __m128i high = _mm_packs_epi32(CubicFour(rows, k, b + 8), CubicFour(rows, k, b + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b), _mm_packus_epi16(low, high));
    }
    for (; b < bytes; ++b) {
        out[b] = CubicColumnByte(rows, weight, b);
    }
}

KELVANE_SSE41 void BoxColumns(const BoxRows& rows, std::uint32_t factor, std::uint8_t* out,
                              std::size_t bytes) {
    static const BoxBytes boxBytes;
    const __m128i f = _mm_set1_epi32(static_cast<int>(factor));
    const __m128i bias = _mm_set1_epi32(kShrinkBias);
    const __m128i headCover = _mm_set1_epi32(static_cast<int>(rows.headCover));
    const __m128i tailCover = _mm_set1_epi32(static_cast<int>(rows.tailCover));
    std::size_t b = 0;
    for (; b + 16 <= bytes; b += 16) {
        // The whole rows in 16-bit lanes, which hold 64 x 255.
        __m128i low = _mm_setzero_si128();
        __m128i high = _mm_setzero_si128();
        for (int r = 0; r < rows.count; ++r) {
            const std::uint8_t* row = rows.run[r] + b;
            low =
                _mm_add_epi16(low, _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row))));
            high = _mm_add_epi16(
                high, _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 8))));
        }
        __m128i sum[4] = {_mm_cvtepu16_epi32(low), _mm_cvtepu16_epi32(_mm_srli_si128(low, 8)),
                          _mm_cvtepu16_epi32(high), _mm_cvtepu16_epi32(_mm_srli_si128(high, 8))};
        __m128i packed = _mm_setzero_si128();
        for (int k = 0; k < 4; ++k) {
            sum[k] = _mm_add_epi32(bias, _mm_slli_epi32(sum[k], 18));
            if (rows.head != nullptr) {
                sum[k] = _mm_add_epi32(sum[k], _mm_mullo_epi32(Load4(rows.head + b + 4 * k), headCover));
            }
            if (rows.tail != nullptr) {
                sum[k] = _mm_add_epi32(sum[k], _mm_mullo_epi32(Load4(rows.tail + b + 4 * k), tailCover));
            }
            packed = _mm_or_si128(packed, boxBytes.Of(sum[k], f, k));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b), packed);
    }
    for (; b < bytes; ++b) {
        out[b] = BoxColumnByte(rows, factor, b);
    }
}

}  // namespace

const Kernels& Sse41Kernels() {
    static const Kernels kernels{false,
                                 CubicAcrossByRows<CubicRow>,
                                 BoxAcrossByRows<BoxRow<false>>,
                                 BoxAcrossByRows<BoxRow<true>>,
                                 CubicColumns,
                                 BoxColumns};
    return kernels;
}

}  // namespace imaging::stretch

#endif
