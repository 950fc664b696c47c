// Row converters from 0x00RRGGBB frame rows to the pixel layout of the output surface.
//
// The display chooses one converter with selectConverter when it opens and calls it once per row
// of every presented frame. Each converter runs its rows in SIMD blocks (SSE2 on every x86-64,
// AVX2 where the processor has it, plain code elsewhere) and finishes the pixels that do not fill
// a block one at a time; every path gives the same bytes.
#pragma once

#include <cstdint>

// Converts count source pixels into count destination pixels packed without gaps; never reads or
// writes beyond them (a count of 0 or less touches nothing). Destination pixels are little-endian.
using RowConverter = void (*)(const uint32_t* source, uint8_t* destination, int count);

// The converter for a surface of this bit count and these channel masks, or nullptr for a layout
// the program cannot write. Chosen once, when the display opens.
RowConverter selectConverter(uint32_t bits, uint32_t redMask, uint32_t greenMask, uint32_t blueMask);

// v is a source word 0x??RRGGBB; the top byte is ignored by all but convertRgb32.
void convertRgb32(const uint32_t* source, uint8_t* destination, int count); // v unchanged
void convertBgr32(const uint32_t* source, uint8_t* destination, int count); // 0x00BBGGRR
void convertRgb24(const uint32_t* source, uint8_t* destination, int count); // bytes B, G, R
void convertBgr24(const uint32_t* source, uint8_t* destination, int count); // bytes R, G, B
void convertRgb565(const uint32_t* source, uint8_t* destination, int count);
void convertBgr565(const uint32_t* source, uint8_t* destination, int count);
void convertRgb555(const uint32_t* source, uint8_t* destination, int count);
void convertBgr555(const uint32_t* source, uint8_t* destination, int count);

// The instruction sets the block loops can be built on.
enum class ConvertPath { Plain, Sse2, Avx2 };

// The eight converters of one path, in the order of selectConverter's table.
struct ConverterSet {
    RowConverter rgb32, bgr32, rgb24, bgr24, rgb565, bgr565, rgb555, bgr555;
};

struct PixelConvertState {
    ConvertPath path = ConvertPath::Plain;
    ConverterSet use = {}; // what the public converters above forward to
};

extern PixelConvertState pixelConvertState;

// Whether this build and this processor can run the path.
bool convertPathRuns(ConvertPath path);
// The widest path that runs here.
ConvertPath widestConvertPath();

// Makes the public converters use path. Start-up runs it with the widest path before the display
// opens; tests call it to pin a narrower one. False (and no change) when the path cannot run.
bool initPixelConvert(ConvertPath path = widestConvertPath());
