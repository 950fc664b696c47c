// SSE2 block loops of the row converters: the baseline of every x86-64 processor.
#include "display/pixel_convert_paths.h"

#if defined(__SSE2__)

#include <emmintrin.h>

namespace {

inline __m128i load4(const uint32_t* s) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)); }
inline void store16(uint8_t* d, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v); }
inline __m128i splat(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }

// Red and blue exchanged, top byte cleared: 0x??RRGGBB -> 0x00BBGGRR.
inline __m128i swapRedBlue(__m128i x) {
    __m128i rb = _mm_and_si128(x, splat(0x00FF00FF));
    __m128i br = _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16));
    return _mm_or_si128(br, _mm_and_si128(x, splat(0xFF00)));
}

// Each 64-bit lane of the result: its two pixels' low three bytes as one 6-byte chunk.
inline __m128i chunks24(__m128i x) {
    const __m128i lowPixel = _mm_set1_epi64x(0x0000000000FFFFFFll);
    const __m128i highPixel = _mm_set1_epi64x(0x00FFFFFF00000000ll);
    return _mm_or_si128(_mm_and_si128(x, lowPixel), _mm_srli_epi64(_mm_and_si128(x, highPixel), 8));
}

// Sixteen pixels, four registers of 6-byte chunks c0..c7, into 48 bytes in three stores. Every
// group of four chunks makes three 8-byte words: c0 | c1 << 48, c1 >> 16 | c2 << 32,
// c2 >> 32 | c3 << 16; pairing the chunks first (c0 with c4, ...) makes both groups at once.
inline void store48(uint8_t* d, __m128i q0, __m128i q1, __m128i q2, __m128i q3) {
    __m128i a = _mm_unpacklo_epi64(q0, q2), b = _mm_unpackhi_epi64(q0, q2);
    __m128i c = _mm_unpacklo_epi64(q1, q3), e = _mm_unpackhi_epi64(q1, q3);
    __m128i w03 = _mm_or_si128(a, _mm_slli_epi64(b, 48));
    __m128i w14 = _mm_or_si128(_mm_srli_epi64(b, 16), _mm_slli_epi64(c, 32));
    __m128i w25 = _mm_or_si128(_mm_srli_epi64(c, 32), _mm_slli_epi64(e, 16));
    store16(d, _mm_unpacklo_epi64(w03, w14));
    store16(d + 16, _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(w25), _mm_castsi128_pd(w03), 2)));
    store16(d + 32, _mm_unpackhi_epi64(w14, w25));
}

// Red and blue (masked to their top five bits) placed by one multiply-add: the low 16-bit half of
// each lane holds blue, the high half red, and the factors move each to its bit position.
inline __m128i placeRedBlue(__m128i x, __m128i factors) {
    return _mm_madd_epi16(_mm_and_si128(x, splat(0x00F800F8)), factors);
}

// 5-6-5: blue or red at bits 5-9 and the other at 16-20 before the shift by 5, green (0xFC00) at
// 10-15. The 16-bit results are offset by 0x8000 so that the signed pack keeps them exactly.
inline __m128i lanes565(__m128i x, __m128i factors) {
    __m128i v = _mm_or_si128(placeRedBlue(x, factors), _mm_and_si128(x, splat(0xFC00)));
    return _mm_sub_epi32(_mm_srli_epi32(v, 5), splat(0x8000));
}

// Both 16-bit loops return the first pixel they left for the tail.
inline int convert565(const uint32_t* s, uint8_t* d, int count, __m128i factors) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i p = _mm_packs_epi32(lanes565(load4(s + i), factors), lanes565(load4(s + i + 4), factors));
        store16(d + i * 2, _mm_xor_si128(p, _mm_set1_epi16(static_cast<short>(0x8000))));
    }
    return i;
}

// 5-5-5: blue or red at bits 6-10 and the other at 16-20 before the shift by 6, green (0xF800) at
// 11-15; the results fit 15 bits, so the signed pack keeps them.
inline __m128i lanes555(__m128i x, __m128i factors) {
    return _mm_srli_epi32(_mm_or_si128(placeRedBlue(x, factors), _mm_and_si128(x, splat(0xF800))), 6);
}

inline int convert555(const uint32_t* s, uint8_t* d, int count, __m128i factors) {
    int i = 0;
    for (; i + 8 <= count; i += 8)
        store16(d + i * 2,
                _mm_packs_epi32(lanes555(load4(s + i), factors), lanes555(load4(s + i + 4), factors)));
    return i;
}

// Multiply-add factors per 32-bit lane: (low half = blue, high half = red).
inline __m128i factors(int blue, int red) { return _mm_set1_epi32((red << 16) | blue); }

void sse2Bgr32(const uint32_t* s, uint8_t* d, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4)
        store16(d + i * 4, swapRedBlue(load4(s + i)));
    bgr32Tail(s, d, i, count);
}

void sse2Rgb24(const uint32_t* s, uint8_t* d, int count) {
    int i = 0;
    for (; i + 16 <= count; i += 16)
        store48(d + i * 3, chunks24(load4(s + i)), chunks24(load4(s + i + 4)), chunks24(load4(s + i + 8)),
                chunks24(load4(s + i + 12)));
    rgb24Tail(s, d, i, count);
}

void sse2Bgr24(const uint32_t* s, uint8_t* d, int count) {
    int i = 0;
    for (; i + 16 <= count; i += 16)
        store48(d + i * 3, chunks24(swapRedBlue(load4(s + i))), chunks24(swapRedBlue(load4(s + i + 4))),
                chunks24(swapRedBlue(load4(s + i + 8))), chunks24(swapRedBlue(load4(s + i + 12))));
    bgr24Tail(s, d, i, count);
}

void sse2Rgb565(const uint32_t* s, uint8_t* d, int count) {
    rgb565Tail(s, d, convert565(s, d, count, factors(4, 1 << 13)), count);
}

void sse2Bgr565(const uint32_t* s, uint8_t* d, int count) {
    bgr565Tail(s, d, convert565(s, d, count, factors(1 << 13, 4)), count);
}

void sse2Rgb555(const uint32_t* s, uint8_t* d, int count) {
    rgb555Tail(s, d, convert555(s, d, count, factors(8, 1 << 13)), count);
}

void sse2Bgr555(const uint32_t* s, uint8_t* d, int count) {
    bgr555Tail(s, d, convert555(s, d, count, factors(1 << 13, 8)), count);
}

const ConverterSet Sse2Set = {copyRgb32Row, sse2Bgr32,  sse2Rgb24,  sse2Bgr24,
                              sse2Rgb565,   sse2Bgr565, sse2Rgb555, sse2Bgr555};

} // namespace

const ConverterSet* const sse2Converters = &Sse2Set;

#else

const ConverterSet* const sse2Converters = nullptr;

#endif
