// AVX2 block loops of the row converters, taken at run time on processors that have AVX2.
//
// This file alone is compiled with AVX2 enabled; nothing in it has external linkage except the
// table pointer, so no AVX2 code can stand in for code the other paths share.
#include "display/pixel_convert_paths.h"

#if defined(__AVX2__)

#include <immintrin.h>

namespace {

inline __m256i load8(const uint32_t* s) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)); }
inline void store32(uint8_t* d, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), v); }
inline __m256i splat(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }

// Byte selections within each 128-bit lane; -128 writes a zero byte.
inline __m256i laneShuffle(char b0, char b1, char b2, char b3, char b4, char b5, char b6, char b7, char b8,
                           char b9, char b10, char b11, char b12, char b13, char b14, char b15) {
    return _mm256_setr_epi8(b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15, b0, b1, b2,
                            b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15);
}

inline __m256i dwords(int a, int b, int c, int d, int e, int f, int g, int h) {
    return _mm256_setr_epi32(a, b, c, d, e, f, g, h);
}

void avx2Bgr32(const uint32_t* s, uint8_t* d, int count) {
    const __m256i swap = laneShuffle(2, 1, 0, -128, 6, 5, 4, -128, 10, 9, 8, -128, 14, 13, 12, -128);
    int i = 0;
    for (; i + 8 <= count; i += 8)
        store32(d + i * 4, _mm256_shuffle_epi8(load8(s + i), swap));
    bgr32Tail(s, d, i, count);
}

// 32 pixels of 3 bytes each, 96 bytes in three stores. The shuffle leaves each lane's four pixels
// in its first three dwords; the dword permutes and blends then close the gaps across lanes.
inline int convert24(const uint32_t* s, uint8_t* d, int count, __m256i shuffle) {
    const __m256i from0 = dwords(0, 1, 2, 4, 5, 6, 0, 0), from1a = dwords(0, 0, 0, 0, 0, 0, 0, 1);
    const __m256i from1b = dwords(2, 4, 5, 6, 0, 0, 0, 0), from2a = dwords(0, 0, 0, 0, 0, 1, 2, 4);
    const __m256i from2b = dwords(5, 6, 0, 0, 0, 0, 0, 0), from3 = dwords(0, 0, 0, 1, 2, 4, 5, 6);
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        __m256i c0 = _mm256_shuffle_epi8(load8(s + i), shuffle);
        __m256i c1 = _mm256_shuffle_epi8(load8(s + i + 8), shuffle);
        __m256i c2 = _mm256_shuffle_epi8(load8(s + i + 16), shuffle);
        __m256i c3 = _mm256_shuffle_epi8(load8(s + i + 24), shuffle);
        uint8_t* o = d + i * 3;
        store32(o, _mm256_blend_epi32(_mm256_permutevar8x32_epi32(c0, from0),
                                      _mm256_permutevar8x32_epi32(c1, from1a), 0xC0));
        store32(o + 32, _mm256_blend_epi32(_mm256_permutevar8x32_epi32(c1, from1b),
                                           _mm256_permutevar8x32_epi32(c2, from2a), 0xF0));
        store32(o + 64, _mm256_blend_epi32(_mm256_permutevar8x32_epi32(c2, from2b),
                                           _mm256_permutevar8x32_epi32(c3, from3), 0xFC));
    }
    return i;
}

void avx2Rgb24(const uint32_t* s, uint8_t* d, int count) {
    const __m256i keep = laneShuffle(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128);
    rgb24Tail(s, d, convert24(s, d, count, keep), count);
}

void avx2Bgr24(const uint32_t* s, uint8_t* d, int count) {
    const __m256i swap = laneShuffle(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -128, -128, -128, -128);
    bgr24Tail(s, d, convert24(s, d, count, swap), count);
}

// Red and blue (top five bits) placed by one multiply-add: low 16-bit half of each lane blue, high
// half red, each multiplied to its bit position.
inline __m256i placeRedBlue(__m256i x, __m256i factors) {
    return _mm256_madd_epi16(_mm256_and_si256(x, splat(0x00F800F8)), factors);
}

// 5-6-5 as in the SSE2 loop: offset by 0x8000 for the exact signed pack, undone after it.
inline __m256i lanes565(__m256i x, __m256i factors) {
    __m256i v = _mm256_or_si256(placeRedBlue(x, factors), _mm256_and_si256(x, splat(0xFC00)));
    return _mm256_sub_epi32(_mm256_srli_epi32(v, 5), splat(0x8000));
}

inline __m256i lanes555(__m256i x, __m256i factors) {
    return _mm256_srli_epi32(_mm256_or_si256(placeRedBlue(x, factors), _mm256_and_si256(x, splat(0xF800))),
                             6);
}

// The pack works within 128-bit lanes; the 64-bit permute puts the pixels back in order.
inline __m256i packInOrder(__m256i a, __m256i b) {
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
}

inline int convert565(const uint32_t* s, uint8_t* d, int count, __m256i factors) {
    const __m256i bias = _mm256_set1_epi16(static_cast<short>(0x8000));
    int i = 0;
    for (; i + 16 <= count; i += 16)
        store32(d + i * 2,
                _mm256_xor_si256(
                    packInOrder(lanes565(load8(s + i), factors), lanes565(load8(s + i + 8), factors)), bias));
    return i;
}

inline int convert555(const uint32_t* s, uint8_t* d, int count, __m256i factors) {
    int i = 0;
    for (; i + 16 <= count; i += 16)
        store32(d + i * 2, packInOrder(lanes555(load8(s + i), factors), lanes555(load8(s + i + 8), factors)));
    return i;
}

// Multiply-add factors per 32-bit lane: (low half = blue, high half = red).
inline __m256i factors(int blue, int red) { return _mm256_set1_epi32((red << 16) | blue); }

void avx2Rgb565(const uint32_t* s, uint8_t* d, int count) {
    rgb565Tail(s, d, convert565(s, d, count, factors(4, 1 << 13)), count);
}
void avx2Bgr565(const uint32_t* s, uint8_t* d, int count) {
    bgr565Tail(s, d, convert565(s, d, count, factors(1 << 13, 4)), count);
}
void avx2Rgb555(const uint32_t* s, uint8_t* d, int count) {
    rgb555Tail(s, d, convert555(s, d, count, factors(8, 1 << 13)), count);
}
void avx2Bgr555(const uint32_t* s, uint8_t* d, int count) {
    bgr555Tail(s, d, convert555(s, d, count, factors(1 << 13, 8)), count);
}

const ConverterSet Avx2Set = {copyRgb32Row, avx2Bgr32,  avx2Rgb24,  avx2Bgr24,
                              avx2Rgb565,   avx2Bgr565, avx2Rgb555, avx2Bgr555};

} // namespace

const ConverterSet* const avx2Converters = &Avx2Set;

#else

const ConverterSet* const avx2Converters = nullptr;

#endif
