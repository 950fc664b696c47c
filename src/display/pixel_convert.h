// Row converters from 0x00RRGGBB frame rows to the pixel layout of the output surface.
#pragma once

#include <cstdint>

// Converts count source pixels into count destination pixels packed without gaps; never reads or
// writes beyond them. Destination pixels are little-endian.
using RowConverter = void (*)(const uint32_t* source, uint8_t* destination, int count);

// The converter for a surface of this bit count and these channel masks, or nullptr for a layout
// the program cannot write. Chosen once, when the display opens.
RowConverter selectConverter(uint32_t bits, uint32_t redMask, uint32_t greenMask, uint32_t blueMask);

void convertRgb32(const uint32_t* source, uint8_t* destination, int count);
