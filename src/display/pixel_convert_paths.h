// The per-pixel forms of the row converters, shared by the plain path and the SIMD tails.
//
// Internal to the pixel conversion files. Everything here has internal linkage on purpose: the
// AVX2 file is compiled with AVX2 enabled, and an inline function shared across files could end
// up as that file's copy in the plain path.
#pragma once

#include "display/pixel_convert.h"

#include <cstdint>

namespace {

inline void put16(uint8_t* d, uint32_t p) {
    d[0] = static_cast<uint8_t>(p);
    d[1] = static_cast<uint8_t>(p >> 8);
}

inline void put32(uint8_t* d, uint32_t p) {
    d[0] = static_cast<uint8_t>(p);
    d[1] = static_cast<uint8_t>(p >> 8);
    d[2] = static_cast<uint8_t>(p >> 16);
    d[3] = static_cast<uint8_t>(p >> 24);
}

inline uint32_t bgr32Pixel(uint32_t v) { return ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16); }
inline uint32_t rgb565Pixel(uint32_t v) {
    return ((v >> 8) & 0xF800) | ((v >> 5) & 0x7E0) | ((v >> 3) & 0x1F);
}
inline uint32_t bgr565Pixel(uint32_t v) {
    return ((v << 8) & 0xF800) | ((v >> 5) & 0x7E0) | ((v >> 19) & 0x1F);
}
inline uint32_t rgb555Pixel(uint32_t v) {
    return ((v >> 9) & 0x7C00) | ((v >> 6) & 0x3E0) | ((v >> 3) & 0x1F);
}
inline uint32_t bgr555Pixel(uint32_t v) {
    return ((v << 7) & 0x7C00) | ((v >> 6) & 0x3E0) | ((v >> 19) & 0x1F);
}

// Row forms from pixel i on: the SIMD paths finish their rows with these.
inline void bgr32Tail(const uint32_t* s, uint8_t* d, int i, int count) {
    for (; i < count; ++i)
        put32(d + i * 4, bgr32Pixel(s[i]));
}
inline void rgb24Tail(const uint32_t* s, uint8_t* d, int i, int count) {
    for (; i < count; ++i) {
        uint32_t v = s[i];
        d[i * 3] = static_cast<uint8_t>(v);
        d[i * 3 + 1] = static_cast<uint8_t>(v >> 8);
        d[i * 3 + 2] = static_cast<uint8_t>(v >> 16);
    }
}
inline void bgr24Tail(const uint32_t* s, uint8_t* d, int i, int count) {
    for (; i < count; ++i) {
        uint32_t v = s[i];
        d[i * 3] = static_cast<uint8_t>(v >> 16);
        d[i * 3 + 1] = static_cast<uint8_t>(v >> 8);
        d[i * 3 + 2] = static_cast<uint8_t>(v);
    }
}
inline void rgb565Tail(const uint32_t* s, uint8_t* d, int i, int count) {
    for (; i < count; ++i)
        put16(d + i * 2, rgb565Pixel(s[i]));
}
inline void bgr565Tail(const uint32_t* s, uint8_t* d, int i, int count) {
    for (; i < count; ++i)
        put16(d + i * 2, bgr565Pixel(s[i]));
}
inline void rgb555Tail(const uint32_t* s, uint8_t* d, int i, int count) {
    for (; i < count; ++i)
        put16(d + i * 2, rgb555Pixel(s[i]));
}
inline void bgr555Tail(const uint32_t* s, uint8_t* d, int i, int count) {
    for (; i < count; ++i)
        put16(d + i * 2, bgr555Pixel(s[i]));
}

} // namespace

// The whole-row copy every path uses for the unchanged 32-bit layout (the C library's copy is
// already as wide as the machine allows).
void copyRgb32Row(const uint32_t* source, uint8_t* destination, int count);

extern const ConverterSet plainConverters;
// nullptr when this build has no such path (not an x86-64 build).
extern const ConverterSet* const sse2Converters;
extern const ConverterSet* const avx2Converters;
