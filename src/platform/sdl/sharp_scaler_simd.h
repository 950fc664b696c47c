// The scaler's AVX2 inner loops, internal to the scaler's files: null where they are not built.
//
// sharp_scaler_avx2.cpp alone is compiled with AVX2 enabled and exports nothing but these two
// pointers, so no AVX2 code can stand in for code the other paths share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sharp::simd {

// Output columns [j, j1) of a 4-byte row scaled across into each of `count` rows, eight at a time,
// from the pair tables (first pixel of each column's pair, and its second weight twice in 16 bits;
// the first weight is 256 minus it). At least eight columns: the last step overlaps the one before.
using AcrossRow = void (*)(const uint8_t* src, int srcW, const int32_t* first, const uint32_t* second,
                           uint8_t* const* outs, int count, int j, int j1);
// Bytes [i, end) of two rows of 8-bit channels mixed, b weighing w/256, 32 at a time. At least 32
// bytes, and out apart from a and b: the last step overlaps the one before.
using BlendRows = void (*)(const uint8_t* a, const uint8_t* b, unsigned w, uint8_t* out, size_t i,
                           size_t end);

// Pixels of a 4-byte row compared with the last frame's, eight at a time: the changed ones set
// their bits in `changed`, and each block of eight with a change is copied into `before`. Returns
// the first pixel not done: fewer than eight are left from there.
using ComparePixels = int (*)(const uint8_t* now, uint8_t* before, int pixels, uint64_t* changed);

extern const AcrossRow avx2AcrossRow;
extern const ComparePixels avx2ComparePixels;
extern const BlendRows avx2BlendRows;

} // namespace sharp::simd
