// The screen frame buffer, clearing and the translucent rectangle.
#include "display/frame_buffer.h"

#include <algorithm>
#include <iterator>

FrameBuffer screenBuffer;

void clearScreen() { std::fill(std::begin(screenBuffer.pixels), std::end(screenBuffer.pixels), 0u); }

void blendRect(int x, int y, int w, int h, int alpha, int r, int g, int b) {
    const uint32_t c = static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(r) << 16 |
                       static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
    const uint32_t a = c >> 24;
    const uint32_t inv = 256 - a;
    // Red and blue blend side by side in one product; no channel product reaches 2^16.
    const uint32_t crb = (c & 0xFF00FFu) * a;
    const uint32_t cg = (c & 0xFF00u) * a;
    for (int row = y; row <= y + h; ++row) {
        uint32_t* p = screenBuffer.row(row);
        for (int col = x; col <= x + w; ++col) {
            const uint32_t d = p[col];
            const uint32_t rb = (crb + (d & 0xFF00FFu) * inv) & 0xFF00FF00u;
            const uint32_t gg = (cg + (d & 0xFF00u) * inv) & 0xFF0000u;
            p[col] = (rb | gg) >> 8;
        }
    }
}

void fillRowSpan(int y, int x0, int x1, uint32_t colour) {
    uint32_t* p = screenBuffer.row(y);
    std::fill(p + x0, p + x1 + 1, colour);
}
