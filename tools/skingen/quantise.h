// Reduction of a float RGB picture to 256 palette colours and one index byte per pixel.
#pragma once

#include "canvas.h"

#include <array>
#include <cstdint>
#include <vector>

namespace skingen {

struct IndexedPicture {
    std::array<uint8_t, 768> palette{};  // red, green, blue per entry
    std::vector<uint8_t> index;          // Width x Height, rows from the top
    uint32_t colour(int x, int y) const; // 0x00RRGGBB of pixel (x, y)
};

// Median cut over a colour histogram, refined by a few k-means rounds, then error-diffused mapping.
// Pure black is always an entry, and pixels that are black stay exactly black. Pixels inside the
// calm rectangles are mapped without dithering, so flat dark areas stay flat.
IndexedPicture quantise(const Canvas& c, const std::vector<Rect>& undithered);

} // namespace skingen
