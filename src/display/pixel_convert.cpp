// Row converters from 0x00RRGGBB frame rows to the output surface's layout.
#include "display/pixel_convert.h"

#include <cstring>

void convertRgb32(const uint32_t* source, uint8_t* destination, int count) {
    std::memcpy(destination, source, static_cast<size_t>(count) * 4);
}

RowConverter selectConverter(uint32_t bits, uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
    if (bits == 32 && redMask == 0xFF0000 && greenMask == 0xFF00 && blueMask == 0xFF) return convertRgb32;
    return nullptr;
}
