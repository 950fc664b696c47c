// The 800 x 600 32-bit frame buffers and the two primitives every stage draws with.
#pragma once

#include <cstdint>

constexpr int ScreenWidth = 800;
constexpr int ScreenHeight = 600;
constexpr int ScreenPixels = ScreenWidth * ScreenHeight;

// 0x00RRGGBB pixels, row-major from the top left: pixel (x, y) is element y * 800 + x.
struct alignas(64) FrameBuffer {
    uint32_t pixels[ScreenPixels];
    uint32_t& at(int x, int y) { return pixels[y * ScreenWidth + x]; }
    uint32_t at(int x, int y) const { return pixels[y * ScreenWidth + x]; }
    uint32_t* row(int y) { return pixels + y * ScreenWidth; }
    const uint32_t* row(int y) const { return pixels + y * ScreenWidth; }
};

// Composed and presented every frame; fixed address for the whole run.
extern FrameBuffer screenBuffer;

// One flag per screen row.
struct RowSet {
    uint8_t rows[ScreenHeight] = {};
    bool has(int y) const { return rows[y] != 0; }
    // Rows first..last (inclusive), clipped to the screen.
    void add(int first, int last);
    void addAll();
    void clear();
    bool any() const;
    // True when any of rows first..last (inclusive, clipped to the screen) is in the set.
    bool anyOf(int first, int last) const;
};

// The rows the drawing primitives write (and restoreBackground restores); the others keep what
// screenBuffer holds. Every row unless the viewer frame narrows it to the rows that change.
extern RowSet drawnRows;

// Every pixel of screenBuffer becomes 0 (black).
void clearScreen();

// Blends (r, g, b) with weight alpha/256 over columns x..x+w and rows y..y+h (both ends included).
// Per channel: (colour * alpha + old * (256 - alpha)) div 256; bits 24-31 of the result are 0.
// No clipping: callers keep the rectangle on the screen.
void blendRect(int x, int y, int w, int h, int alpha, int r, int g, int b);

// Fills columns x0..x1 (inclusive) of row y with colour.
void fillRowSpan(int y, int x0, int x1, uint32_t colour);
