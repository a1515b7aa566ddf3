// The fast paths' kernels with AVX2: eight 32-bit lanes. In the vertical passes one weight or
// cover serves a whole row, so the lanes are eight bytes side by side. In the horizontal passes
// the lanes are eight rows: a strip of eight rows is turned into columns (eight bytes, one per
// row, for every byte position), each new byte is computed for all eight rows at once with the
// weights and covers shared, and the results are turned back into rows. Compiled for AVX2
// through function attributes, for the reasons given in stretch_kernels_sse41.cpp.

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstring>

#include "imaging/resample/stretch_arithmetic.h"
#include "imaging/resample/stretch_kernels.h"
#include "imaging/resample/stretch_tables.h"

#define KELVANE_AVX2 __attribute__((target("avx2")))

namespace imaging::stretch {

namespace {

KELVANE_AVX2 inline __m256i Load8(const std::uint8_t* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// After packing four vectors of eight lanes, each 128-bit half holds every other group of four
// bytes; this puts the groups back in order.
KELVANE_AVX2 inline __m256i InOrder(__m256i packed) {
    return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

struct CubicWeights {
    __m256i w[4];
};

KELVANE_AVX2 inline __m256i CubicEight(const std::uint8_t* const* rows, const CubicWeights& k,
                                       std::size_t b) {
    __m256i sum =
        _mm256_add_epi32(_mm256_set1_epi32(kEnlargeBias), _mm256_mullo_epi32(Load8(rows[0] + b), k.w[0]));
    sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(Load8(rows[1] + b), k.w[1]));
    sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(Load8(rows[2] + b), k.w[2]));
    sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(Load8(rows[3] + b), k.w[3]));
    // An arithmetic shift by 20 and the saturating packs give 0 below 0 and 255 above 255 x 2^20.
    return _mm256_srai_epi32(sum, 20);
}

KELVANE_AVX2 void CubicColumns(const std::uint8_t* const* rows, const std::int32_t* weight, std::uint8_t* out,
                               std::size_t bytes) {
    const CubicWeights k{{_mm256_set1_epi32(weight[0]), _mm256_set1_epi32(weight[1]),
                          _mm256_set1_epi32(weight[2]), _mm256_set1_epi32(weight[3])}};
    std::size_t b = 0;
    for (; b + 32 <= bytes; b += 32) {
        const __m256i low = _mm256_packs_epi32(CubicEight(rows, k, b), CubicEight(rows, k, b + 8));
        const __m256i high = _mm256_packs_epi32(CubicEight(rows, k, b + 16), CubicEight(rows, k, b + 24));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + b), InOrder(_mm256_packus_epi16(low, high)));
    }
    for (; b < bytes; ++b) {
        out[b] = CubicColumnByte(rows, weight, b);
    }
}

// Bits 40...47 of sum x F for eight sums: pmuludq multiplies the even lanes, and the odd ones
// after a shift; byte 5 of each 64-bit product is the wanted byte. `slot` (0...3) says where in
// each 128-bit half the four bytes go.
struct BoxBytes {
    __m256i even[4];
    __m256i odd[4];

    KELVANE_AVX2 BoxBytes() {
        for (int slot = 0; slot < 4; ++slot) {
            alignas(32) std::int8_t e[32];
            alignas(32) std::int8_t o[32];
            std::memset(e, -1, sizeof e);
            std::memset(o, -1, sizeof o);
            for (int half = 0; half < 32; half += 16) {
                e[half + 4 * slot] = 5;
                e[half + 4 * slot + 2] = 13;
                o[half + 4 * slot + 1] = 5;
                o[half + 4 * slot + 3] = 13;
            }
            even[slot] = _mm256_load_si256(reinterpret_cast<const __m256i*>(e));
            odd[slot] = _mm256_load_si256(reinterpret_cast<const __m256i*>(o));
        }
    }

    KELVANE_AVX2 __m256i Of(__m256i sums, __m256i factor, int slot) const {
        const __m256i low = _mm256_mul_epu32(sums, factor);
        const __m256i high = _mm256_mul_epu32(_mm256_srli_epi64(sums, 32), factor);
        return _mm256_or_si256(_mm256_shuffle_epi8(low, even[slot]), _mm256_shuffle_epi8(high, odd[slot]));
    }
};

KELVANE_AVX2 void BoxColumns(const BoxRows& rows, std::uint32_t factor, std::uint8_t* out,
                             std::size_t bytes) {
    static const BoxBytes boxBytes;
    const __m256i f = _mm256_set1_epi32(static_cast<int>(factor));
    const __m256i bias = _mm256_set1_epi32(kShrinkBias);
    const __m256i headCover = _mm256_set1_epi32(static_cast<int>(rows.headCover));
    const __m256i tailCover = _mm256_set1_epi32(static_cast<int>(rows.tailCover));
    std::size_t b = 0;
    for (; b + 32 <= bytes; b += 32) {
        // The whole rows in 16-bit lanes, which hold 64 x 255.
        __m256i low = _mm256_setzero_si256();
        __m256i high = _mm256_setzero_si256();
        for (int r = 0; r < rows.count; ++r) {
            const std::uint8_t* row = rows.run[r] + b;
            low = _mm256_add_epi16(
                low, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row))));
            high = _mm256_add_epi16(
                high, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16))));
        }
        __m256i sum[4] = {_mm256_cvtepu16_epi32(_mm256_castsi256_si128(low)),
                          _mm256_cvtepu16_epi32(_mm256_extracti128_si256(low, 1)),
                          _mm256_cvtepu16_epi32(_mm256_castsi256_si128(high)),
                          _mm256_cvtepu16_epi32(_mm256_extracti128_si256(high, 1))};
        __m256i packed = _mm256_setzero_si256();
        for (int k = 0; k < 4; ++k) {
            sum[k] = _mm256_add_epi32(bias, _mm256_slli_epi32(sum[k], 18));
            if (rows.head != nullptr) {
                sum[k] =
                    _mm256_add_epi32(sum[k], _mm256_mullo_epi32(Load8(rows.head + b + 8 * k), headCover));
            }
            if (rows.tail != nullptr) {
                sum[k] =
                    _mm256_add_epi32(sum[k], _mm256_mullo_epi32(Load8(rows.tail + b + 8 * k), tailCover));
            }
            packed = _mm256_or_si256(packed, boxBytes.Of(sum[k], f, k));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + b), InOrder(packed));
    }
    for (; b < bytes; ++b) {
        out[b] = BoxColumnByte(rows, factor, b);
    }
}

// --- Horizontal passes over strips of eight rows --------------------------------------------

static_assert(kStripRows == 8, "one lane per row");

std::size_t ColumnBytes(std::size_t rowBytes) { return (rowBytes + 31) / 32 * 32 * kStripRows; }

// The strip's rows as columns: byte x of row r goes to columns[8 x + r]. Reads up to 31 bytes
// past the end of each row.
KELVANE_AVX2 void ToColumns(const AcrossStrip& strip, std::uint8_t* columns) {
    for (std::size_t x = 0; x < strip.inBytes; x += 32, columns += 32 * kStripRows) {
        __m256i r[8];
        for (int k = 0; k < 8; ++k) {
            r[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(strip.in[k] + x));
        }
        // Within each 128-bit half: bytes of rows 0 and 1 interleaved, then 0...3, then 0...7.
        const __m256i a0 = _mm256_unpacklo_epi8(r[0], r[1]);
        const __m256i a1 = _mm256_unpackhi_epi8(r[0], r[1]);
        const __m256i a2 = _mm256_unpacklo_epi8(r[2], r[3]);
        const __m256i a3 = _mm256_unpackhi_epi8(r[2], r[3]);
        const __m256i a4 = _mm256_unpacklo_epi8(r[4], r[5]);
        const __m256i a5 = _mm256_unpackhi_epi8(r[4], r[5]);
        const __m256i a6 = _mm256_unpacklo_epi8(r[6], r[7]);
        const __m256i a7 = _mm256_unpackhi_epi8(r[6], r[7]);
        const __m256i b0 = _mm256_unpacklo_epi16(a0, a2);
        const __m256i b1 = _mm256_unpackhi_epi16(a0, a2);
        const __m256i b2 = _mm256_unpacklo_epi16(a1, a3);
        const __m256i b3 = _mm256_unpackhi_epi16(a1, a3);
        const __m256i b4 = _mm256_unpacklo_epi16(a4, a6);
        const __m256i b5 = _mm256_unpackhi_epi16(a4, a6);
        const __m256i b6 = _mm256_unpacklo_epi16(a5, a7);
        const __m256i b7 = _mm256_unpackhi_epi16(a5, a7);
        // Two columns per half: c0 holds columns 0, 1 (low half) and 16, 17 (high half), ...
        const __m256i c0 = _mm256_unpacklo_epi32(b0, b4);
        const __m256i c1 = _mm256_unpackhi_epi32(b0, b4);
        const __m256i c2 = _mm256_unpacklo_epi32(b1, b5);
        const __m256i c3 = _mm256_unpackhi_epi32(b1, b5);
        const __m256i c4 = _mm256_unpacklo_epi32(b2, b6);
        const __m256i c5 = _mm256_unpackhi_epi32(b2, b6);
        const __m256i c6 = _mm256_unpacklo_epi32(b3, b7);
        const __m256i c7 = _mm256_unpackhi_epi32(b3, b7);
        auto* out = reinterpret_cast<__m256i*>(columns);
        _mm256_storeu_si256(out + 0, _mm256_permute2x128_si256(c0, c1, 0x20));
        _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(c2, c3, 0x20));
        _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(c4, c5, 0x20));
        _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(c6, c7, 0x20));
        _mm256_storeu_si256(out + 4, _mm256_permute2x128_si256(c0, c1, 0x31));
        _mm256_storeu_si256(out + 5, _mm256_permute2x128_si256(c2, c3, 0x31));
        _mm256_storeu_si256(out + 6, _mm256_permute2x128_si256(c4, c5, 0x31));
        _mm256_storeu_si256(out + 7, _mm256_permute2x128_si256(c6, c7, 0x31));
    }
}

// Eight columns of eight bytes (x0...x3, two columns each) as eight rows of eight bytes, two rows
// per result: v[0] holds rows 0 and 1, v[1] rows 2 and 3, ...
KELVANE_AVX2 inline void EightByEight(__m128i x0, __m128i x1, __m128i x2, __m128i x3, __m128i v[4]) {
    const __m128i t0 = _mm_unpacklo_epi8(x0, x1);
    const __m128i t1 = _mm_unpackhi_epi8(x0, x1);
    const __m128i t2 = _mm_unpacklo_epi8(x2, x3);
    const __m128i t3 = _mm_unpackhi_epi8(x2, x3);
    const __m128i s0 = _mm_unpacklo_epi8(t0, t1);
    const __m128i s1 = _mm_unpackhi_epi8(t0, t1);
    const __m128i s2 = _mm_unpacklo_epi8(t2, t3);
    const __m128i s3 = _mm_unpackhi_epi8(t2, t3);
    v[0] = _mm_unpacklo_epi32(s0, s2);
    v[1] = _mm_unpackhi_epi32(s0, s2);
    v[2] = _mm_unpacklo_epi32(s1, s3);
    v[3] = _mm_unpackhi_epi32(s1, s3);
}

// Sixteen columns as the sixteen bytes of each of the eight rows.
KELVANE_AVX2 inline void SixteenColumns(const std::uint8_t* columns, __m128i rows[8]) {
    const auto* in = reinterpret_cast<const __m128i*>(columns);
    __m128i v[4];
    __m128i w[4];
    EightByEight(_mm_loadu_si128(in), _mm_loadu_si128(in + 1), _mm_loadu_si128(in + 2),
                 _mm_loadu_si128(in + 3), v);
    EightByEight(_mm_loadu_si128(in + 4), _mm_loadu_si128(in + 5), _mm_loadu_si128(in + 6),
                 _mm_loadu_si128(in + 7), w);
    for (int k = 0; k < 4; ++k) {
        rows[2 * k] = _mm_unpacklo_epi64(v[k], w[k]);
        rows[2 * k + 1] = _mm_unpackhi_epi64(v[k], w[k]);
    }
}

// The new columns back into the strip's output rows, exactly outBytes bytes each.
KELVANE_AVX2 void FromColumns(const std::uint8_t* columns, const AcrossStrip& strip) {
    std::size_t x = 0;
    __m128i rows[8];
    for (; x + 16 <= strip.outBytes; x += 16, columns += 16 * kStripRows) {
        SixteenColumns(columns, rows);
        for (int r = 0; r < strip.rows; ++r) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(strip.out[r] + x), rows[r]);
        }
    }
    if (x < strip.outBytes) {
        SixteenColumns(columns, rows);  // the columns area is whole blocks: reading past is safe
        for (int r = 0; r < strip.rows; ++r) {
            alignas(16) std::uint8_t last[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(last), rows[r]);
            std::memcpy(strip.out[r] + x, last, strip.outBytes - x);
        }
    }
}

// Byte column x of the strip, one 32-bit lane per row.
KELVANE_AVX2 inline __m256i Column(const std::uint8_t* columns, std::int32_t x) {
    return Load8(columns + 8 * static_cast<std::ptrdiff_t>(x));
}

// Collects the new columns of an enlarge (eight values each, already shifted down by 20) and
// stores them four at a time as 32 bytes, saturated to 0...255.
class ColumnWriter {
public:
    explicit ColumnWriter(std::uint8_t* columns) : out_(columns) {}

    KELVANE_AVX2 void Add(__m256i column) {
        pending_[count_++] = column;
        if (count_ == 4) {
            Flush();
        }
    }

    KELVANE_AVX2 void Flush() {
        if (count_ == 0) {
            return;
        }
        for (int k = count_; k < 4; ++k) {
            pending_[k] = _mm256_setzero_si256();
        }
        const __m256i low = _mm256_packs_epi32(pending_[0], pending_[1]);
        const __m256i high = _mm256_packs_epi32(pending_[2], pending_[3]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out_), InOrder(_mm256_packus_epi16(low, high)));
        out_ += 32;
        count_ = 0;
    }

private:
    std::uint8_t* out_;
    __m256i pending_[4];
    int count_ = 0;
};

KELVANE_AVX2 void CubicAcross(const AcrossStrip& strip, const CubicSample* samples, int count) {
    std::uint8_t* columns = strip.scratch;
    std::uint8_t* results = columns + ColumnBytes(strip.inBytes);
    ToColumns(strip, columns);
    const __m256i bias = _mm256_set1_epi32(kEnlargeBias);
    ColumnWriter writer(results);
    for (int t = 0; t < count; ++t) {
        const CubicSample& k = samples[t];
        const __m256i w0 = _mm256_set1_epi32(k.weight[0]);
        const __m256i w1 = _mm256_set1_epi32(k.weight[1]);
        const __m256i w2 = _mm256_set1_epi32(k.weight[2]);
        const __m256i w3 = _mm256_set1_epi32(k.weight[3]);
        for (int c = 0; c < 3; ++c) {
            __m256i sum = _mm256_add_epi32(bias, _mm256_mullo_epi32(Column(columns, k.tap[0] + c), w0));
            sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(Column(columns, k.tap[1] + c), w1));
            sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(Column(columns, k.tap[2] + c), w2));
            sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(Column(columns, k.tap[3] + c), w3));
            // 0 below 0 and 255 above 255 x 2^20: the shift and the saturating packs.
            writer.Add(_mm256_srai_epi32(sum, 20));
        }
    }
    writer.Flush();
    FromColumns(results, strip);
}

// The sums of the three columns of `count` (at most 64) whole pixels from `run` on. Two pixels
// (six columns, 48 bytes) at a time in 16-bit lanes, which hold 64 x 255: lanes 0...7 of `pair[0]`
// add up the first colour byte of the even pixels, lanes 8...15 the second one, and so on.
KELVANE_AVX2 inline void RunSums(const std::uint8_t* run, int count, __m256i whole[3]) {
    if (count < 4) {  // short runs (small ratios): straight into 32-bit lanes
        whole[0] = whole[1] = whole[2] = _mm256_setzero_si256();
        for (int j = 0; j < count; ++j, run += 24) {
            whole[0] = _mm256_add_epi32(whole[0], Load8(run));
            whole[1] = _mm256_add_epi32(whole[1], Load8(run + 8));
            whole[2] = _mm256_add_epi32(whole[2], Load8(run + 16));
        }
        return;
    }
    __m256i pair[3] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
    int j = 0;
    for (; j + 2 <= count; j += 2, run += 48) {
        pair[0] = _mm256_add_epi16(
            pair[0], _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(run))));
        pair[1] = _mm256_add_epi16(
            pair[1], _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(run + 16))));
        pair[2] = _mm256_add_epi16(
            pair[2], _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(run + 32))));
    }
    if (j < count) {  // the last of an odd count: its third column alone
        pair[0] = _mm256_add_epi16(
            pair[0], _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(run))));
        pair[1] = _mm256_add_epi16(
            pair[1], _mm256_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(run + 16))));
    }
    // Columns of the pairs: [0 | 1], [2 | 0'], [1' | 2'] for pixel and pixel'.
    const __m128i first =
        _mm_add_epi16(_mm256_castsi256_si128(pair[0]), _mm256_extracti128_si256(pair[1], 1));
    const __m128i second =
        _mm_add_epi16(_mm256_extracti128_si256(pair[0], 1), _mm256_castsi256_si128(pair[2]));
    const __m128i third =
        _mm_add_epi16(_mm256_castsi256_si128(pair[1]), _mm256_extracti128_si256(pair[2], 1));
    whole[0] = _mm256_cvtepu16_epi32(first);
    whole[1] = _mm256_cvtepu16_epi32(second);
    whole[2] = _mm256_cvtepu16_epi32(third);
}

// The three sums of one new pixel (one per colour byte), eight rows in each.
template <bool kRunsOnly>
KELVANE_AVX2 inline void BoxPixel(const std::uint8_t* columns, const BoxSpan& span, __m256i bias,
                                  __m256i sums[3]) {
    RunSums(columns + 8 * static_cast<std::ptrdiff_t>(span.first), span.count, sums);
    const __m256i headCover = _mm256_set1_epi32(static_cast<int>(span.headCover));
    const __m256i tailCover = _mm256_set1_epi32(static_cast<int>(span.tailCover));
    for (int c = 0; c < 3; ++c) {
        sums[c] = _mm256_add_epi32(bias, _mm256_slli_epi32(sums[c], 18));
        if constexpr (!kRunsOnly) {
            sums[c] =
                _mm256_add_epi32(sums[c], _mm256_mullo_epi32(Column(columns, span.head + c), headCover));
            sums[c] =
                _mm256_add_epi32(sums[c], _mm256_mullo_epi32(Column(columns, span.tail + c), tailCover));
        }
    }
}

template <bool kRunsOnly>
KELVANE_AVX2 void BoxAcross(const AcrossStrip& strip, const BoxSpan* spans, int count, std::uint32_t factor) {
    static const BoxBytes boxBytes;
    std::uint8_t* columns = strip.scratch;
    std::uint8_t* results = columns + ColumnBytes(strip.inBytes);
    ToColumns(strip, columns);
    const __m256i f = _mm256_set1_epi32(static_cast<int>(factor));
    const __m256i bias = _mm256_set1_epi32(kShrinkBias);
    auto* out = reinterpret_cast<__m256i*>(results);
    // Four pixels make twelve columns: three whole groups of four, each 32 bytes of the results.
    __m256i sums[12];
    int i = 0;
    for (; i + 4 <= count; i += 4, out += 3) {
        for (int k = 0; k < 4; ++k) {
            BoxPixel<kRunsOnly>(columns, spans[i + k], bias, sums + 3 * k);
        }
        for (int g = 0; g < 3; ++g) {
            __m256i group = boxBytes.Of(sums[4 * g], f, 0);
            group = _mm256_or_si256(group, boxBytes.Of(sums[4 * g + 1], f, 1));
            group = _mm256_or_si256(group, boxBytes.Of(sums[4 * g + 2], f, 2));
            group = _mm256_or_si256(group, boxBytes.Of(sums[4 * g + 3], f, 3));
            _mm256_storeu_si256(out + g, InOrder(group));
        }
    }
    // The last pixels, fewer than four: their columns fill groups from the start, the rest 0.
    const int left = count - i;
    for (int k = 0; k < left; ++k) {
        BoxPixel<kRunsOnly>(columns, spans[i + k], bias, sums + 3 * k);
    }
    for (int column = 0; column < 3 * left; column += 4) {
        __m256i group = _mm256_setzero_si256();
        for (int slot = 0; slot < 4 && column + slot < 3 * left; ++slot) {
            group = _mm256_or_si256(group, boxBytes.Of(sums[column + slot], f, slot));
        }
        _mm256_storeu_si256(out++, InOrder(group));
    }
    FromColumns(results, strip);
}

}  // namespace

const Kernels& Avx2Kernels() {
    static const Kernels kernels = [] {
        Kernels k;
        k.usesScratch = true;
        k.cubicAcross = CubicAcross;
        k.boxAcross = BoxAcross<false>;
        k.boxAcrossRuns = BoxAcross<true>;
        k.cubicColumns = CubicColumns;
        k.boxColumns = BoxColumns;
        return k;
    }();
    return kernels;
}

}  // namespace imaging::stretch

#endif
