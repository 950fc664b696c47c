// The one PNG encoder of the tools, over libpng: pictures become bytes for an output set.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace toolio {

// An 8-bit RGB PNG of width x height 0x00RRGGBB pixels, row-major from the top left.
std::vector<uint8_t> encodePngRgb(int width, int height, const uint32_t* pixels);

// An 8-bit palette PNG: indices row-major, the palette as 256 RGB triples.
std::vector<uint8_t> encodePngIndexed(int width, int height, const std::array<uint8_t, 768>& palette,
                                      const uint8_t* indices);

} // namespace toolio
