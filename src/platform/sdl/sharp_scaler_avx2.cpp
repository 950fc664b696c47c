// The scaler's AVX2 inner loops, taken at run time on processors that have AVX2.
#include "platform/sdl/sharp_scaler_simd.h"

#if defined(__AVX2__)

#include <immintrin.h>

namespace {

// Eight columns a step from one 8-pixel window of the row: each column's pair picked out of it by
// two permutes, the channels widened to 16 bits and weighed, the sums narrowed back. A window
// cannot hold the pairs of eight columns below a scale of about 1.2; those columns go one by one.
void acrossRow(const uint8_t* src, int srcW, const int32_t* first, const uint32_t* second,
               uint8_t* const* outs, int count, int j, int j1) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i full = _mm256_set1_epi16(256);
    for (;; j += 8) {
        // The last step ends at j1, over columns the one before may have written already.
        if (j + 8 > j1) {
            if (j >= j1) return;
            j = j1 - 8;
        }
        const int base = first[j] < srcW - 8 ? first[j] : srcW - 8;
        if (first[j + 7] + 1 - base > 7) {
            for (int k = j; k < j + 8; ++k) {
                const uint8_t* p = src + static_cast<ptrdiff_t>(first[k]) * 4;
                const unsigned wb = second[k] & 0xFFFF, wa = 256 - wb;
                for (int c = 0; c < 4; ++c)
                    for (int o = 0; o < count; ++o)
                        outs[o][k * 4 + c] = static_cast<uint8_t>((p[c] * wa + p[c + 4] * wb) >> 8);
            }
            continue;
        }
        const __m256i window =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + static_cast<ptrdiff_t>(base) * 4));
        const __m256i at = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + j)),
                                            _mm256_set1_epi32(base));
        const __m256i pa = _mm256_permutevar8x32_epi32(window, at);
        const __m256i pb = _mm256_permutevar8x32_epi32(window, _mm256_add_epi32(at, one));
        // Column k's weight, four times over, beside each widened pixel k.
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second + j));
        const __m256i wbLo = _mm256_unpacklo_epi32(w, w), wbHi = _mm256_unpackhi_epi32(w, w);
        const __m256i lo =
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(pa, zero), _mm256_sub_epi16(full, wbLo)),
                             _mm256_mullo_epi16(_mm256_unpacklo_epi8(pb, zero), wbLo));
        const __m256i hi =
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(pa, zero), _mm256_sub_epi16(full, wbHi)),
                             _mm256_mullo_epi16(_mm256_unpackhi_epi8(pb, zero), wbHi));
        const __m256i v = _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
        for (int o = 0; o < count; ++o)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(outs[o] + static_cast<ptrdiff_t>(j) * 4), v);
    }
}

void blendRows(const uint8_t* a, const uint8_t* b, unsigned w, uint8_t* out, size_t i, size_t end) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wa = _mm256_set1_epi16(static_cast<short>(256 - w));
    const __m256i wb = _mm256_set1_epi16(static_cast<short>(w));
    for (;; i += 32) {
        if (i + 32 > end) {
            if (i >= end) return;
            i = end - 32;
        }
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(x, zero), wa),
                                            _mm256_mullo_epi16(_mm256_unpacklo_epi8(y, zero), wb));
        const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(x, zero), wa),
                                            _mm256_mullo_epi16(_mm256_unpackhi_epi8(y, zero), wb));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8)));
    }
}

int comparePixels(const uint8_t* now, uint8_t* before, int pixels, uint64_t* changed) {
    int x = 0;
    for (; x + 8 <= pixels; x += 8) {
        const __m256i a =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(now + static_cast<ptrdiff_t>(x) * 4));
        __m256i* b = reinterpret_cast<__m256i*>(before + static_cast<ptrdiff_t>(x) * 4);
        const int same =
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(a, _mm256_loadu_si256(b))));
        if (same == 0xFF) continue;
        _mm256_storeu_si256(b, a);
        changed[x >> 6] |= static_cast<uint64_t>(~same & 0xFF) << (x & 63);
    }
    return x;
}

} // namespace

namespace sharp::simd {
const AcrossRow avx2AcrossRow = acrossRow;
const ComparePixels avx2ComparePixels = comparePixels;
const BlendRows avx2BlendRows = blendRows;
} // namespace sharp::simd

#else

namespace sharp::simd {
const AcrossRow avx2AcrossRow = nullptr;
const ComparePixels avx2ComparePixels = nullptr;
const BlendRows avx2BlendRows = nullptr;
} // namespace sharp::simd

#endif
