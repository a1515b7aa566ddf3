// The fast paths' kernels with AVX2: eight 32-bit lanes. In the vertical passes one weight or
// cover serves a whole row, so the lanes are eight bytes side by side. In the horizontal passes
// the lanes are eight rows: a strip of eight rows is turned into columns (eight bytes, one per
// row, for every byte position), each new byte is computed for all eight rows at once with the
// weights and covers shared, and the results are turned back into rows. Compiled for AVX2
// through function attributes, for the reasons given in stretch_kernels_sse41.cpp.

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstring>

#include "stretch_kernels.h"
#include "stretch_tables.h"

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
        const std::int32_t sum = kEnlargeBias + weight[0] * rows[0][b] + weight[1] * rows[1][b] +
                                 weight[2] * rows[2][b] + weight[3] * rows[3][b];
        out[b] = static_cast<std::uint8_t>(sum < 0 ? 0 : sum > kEnlargeTop ? 255 : sum >> 20);
    }
}

KELVANE_AVX2 void AddRow(std::uint32_t* sums, const std::uint8_t* row, std::uint32_t cover,
                         std::size_t bytes) {
    std::size_t b = 0;
    auto* lanes = reinterpret_cast<__m256i*>(sums);
    if (cover == kCoverOne) {
        for (; b + 8 <= bytes; b += 8, ++lanes) {
            _mm256_storeu_si256(
                lanes, _mm256_add_epi32(_mm256_loadu_si256(lanes), _mm256_slli_epi32(Load8(row + b), 18)));
        }
    } else {
        const __m256i c = _mm256_set1_epi32(static_cast<int>(cover));
        for (; b + 8 <= bytes; b += 8, ++lanes) {
            _mm256_storeu_si256(
                lanes, _mm256_add_epi32(_mm256_loadu_si256(lanes), _mm256_mullo_epi32(Load8(row + b), c)));
        }
    }
    for (; b < bytes; ++b) {
        sums[b] += row[b] * cover;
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

KELVANE_AVX2 void FinishRow(std::uint32_t* sums, std::uint32_t factor, std::uint8_t* out, std::size_t bytes) {
    static const BoxBytes boxBytes;
    const __m256i f = _mm256_set1_epi32(static_cast<int>(factor));
    const __m256i bias = _mm256_set1_epi32(kShrinkBias);
    auto* lanes = reinterpret_cast<__m256i*>(sums);
    std::size_t b = 0;
    for (; b + 32 <= bytes; b += 32, lanes += 4) {
        __m256i packed = boxBytes.Of(_mm256_loadu_si256(lanes), f, 0);
        packed = _mm256_or_si256(packed, boxBytes.Of(_mm256_loadu_si256(lanes + 1), f, 1));
        packed = _mm256_or_si256(packed, boxBytes.Of(_mm256_loadu_si256(lanes + 2), f, 2));
        packed = _mm256_or_si256(packed, boxBytes.Of(_mm256_loadu_si256(lanes + 3), f, 3));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + b), InOrder(packed));
        for (int k = 0; k < 4; ++k) {
            _mm256_storeu_si256(lanes + k, bias);
        }
    }
    for (; b < bytes; ++b) {
        out[b] = static_cast<std::uint8_t>((std::uint64_t{sums[b]} * factor) >> kFactorShift);
        sums[b] = kShrinkBias;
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

// Collects converted columns four at a time and stores them as 32 bytes of the columns area.
class ColumnWriter {
public:
    explicit ColumnWriter(std::uint8_t* columns) : out_(columns) {}

    // Four columns of eight 16-bit values each, saturated to bytes (enlarging).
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

template <bool kRunsOnly>
KELVANE_AVX2 void BoxAcross(const AcrossStrip& strip, const BoxSpan* spans, int count, std::uint32_t factor) {
    static const BoxBytes boxBytes;
    std::uint8_t* columns = strip.scratch;
    std::uint8_t* results = columns + ColumnBytes(strip.inBytes);
    ToColumns(strip, columns);
    const __m256i f = _mm256_set1_epi32(static_cast<int>(factor));
    const __m256i bias = _mm256_set1_epi32(kShrinkBias);
    std::uint8_t* out = results;
    __m256i group = _mm256_setzero_si256();
    int slot = 0;
    for (int i = 0; i < count; ++i) {
        const BoxSpan& span = spans[i];
        __m256i whole[3] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
        const std::uint8_t* run = columns + 8 * static_cast<std::ptrdiff_t>(span.first);
        for (int j = 0; j < span.count; ++j, run += 24) {
            whole[0] = _mm256_add_epi32(whole[0], Load8(run));
            whole[1] = _mm256_add_epi32(whole[1], Load8(run + 8));
            whole[2] = _mm256_add_epi32(whole[2], Load8(run + 16));
        }
        const __m256i headCover = _mm256_set1_epi32(static_cast<int>(span.headCover));
        const __m256i tailCover = _mm256_set1_epi32(static_cast<int>(span.tailCover));
        for (int c = 0; c < 3; ++c) {
            __m256i sum = _mm256_add_epi32(bias, _mm256_slli_epi32(whole[c], 18));
            if constexpr (!kRunsOnly) {
                sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(Column(columns, span.head + c), headCover));
                sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(Column(columns, span.tail + c), tailCover));
            }
            group = _mm256_or_si256(group, boxBytes.Of(sum, f, slot));
            if (++slot == 4) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), InOrder(group));
                out += 32;
                group = _mm256_setzero_si256();
                slot = 0;
            }
        }
    }
    if (slot != 0) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), InOrder(group));
    }
    FromColumns(results, strip);
}

}  // namespace

const Kernels& Avx2Kernels() {
    static const Kernels kernels = [] {
        Kernels k{};
        k.cubicAcross = CubicAcross;
        k.boxAcross = BoxAcross<false>;
        k.boxAcrossRuns = BoxAcross<true>;
        k.cubicColumns = CubicColumns;
        k.addRow = AddRow;
        k.finishRow = FinishRow;
        return k;
    }();
    return kernels;
}

}  // namespace imaging::stretch

#endif
