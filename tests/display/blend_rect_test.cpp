// The translucent rectangle and clearing of the screen buffer.
#include "display/frame_buffer.h"

#include <gtest/gtest.h>

namespace {

// Counts pixels that differ from the fill, so a blend that happens to give the fill colour again
// isn't counted.
int changedPixels(uint32_t fill) {
    int n = 0;
    for (uint32_t p : screenBuffer.pixels)
        n += p != fill;
    return n;
}

void fillScreen(uint32_t v) {
    for (uint32_t& p : screenBuffer.pixels)
        p = v;
}

TEST(BlendRect, ExtentsIncludeBothEnds) {
    struct Case {
        int w, h, pixels;
    };
    // Width and height are distances to the last column and row, so 245 by 10 covers 246 * 11 =
    // 2706 pixels and 0 by 0 still covers one.
    for (Case c : {Case{0, 0, 1}, Case{245, 10, 246 * 11}, Case{8, 19, 9 * 20}}) {
        clearScreen();
        // On black these colours give 200 * 90 / 256 = 70 and 100 * 90 / 256 = 35, so no touched
        // pixel stays 0 and escapes the count.
        blendRect(100, 100, c.w, c.h, 90, 200, 100, 100);
        EXPECT_EQ(changedPixels(0), c.pixels) << c.w << "x" << c.h;
        EXPECT_NE(screenBuffer.at(100 + c.w, 100 + c.h), 0u);
        // The pixels just right of and just below the last corner must stay black.
        EXPECT_EQ(screenBuffer.at(101 + c.w, 100 + c.h), 0u);
        EXPECT_EQ(screenBuffer.at(100 + c.w, 101 + c.h), 0u);
    }
}

TEST(BlendRect, PerChannelResultIsTruncated) {
    struct Case {
        uint32_t old;
        int alpha, r, g, b;
        uint32_t expected;
    };
    // Each channel is (colour * alpha + old * (256 - alpha)) / 256, rounded down.
    const Case cases[] = {
        {0x000000, 125, 255, 255, 255, 0x7C7C7C}, // 255 * 125 div 256 = 124
        {0x123456, 0, 255, 255, 255, 0x123456},   // alpha 0 leaves the pixel
        {0xFFFFFF, 125, 0, 0, 0, 0x828282},       // 255 * 131 div 256 = 130
        {0x804020, 60, 100, 100, 100,
         (((100 * 60 + 0x80 * 196) / 256) << 16) | (((100 * 60 + 0x40 * 196) / 256) << 8) |
             ((100 * 60 + 0x20 * 196) / 256)},
        {0xFF000000u | 0x102030, 95, 100, 150, 250,
         (((100 * 95 + 0x10 * 161) / 256) << 16) | (((150 * 95 + 0x20 * 161) / 256) << 8) |
             ((250 * 95 + 0x30 * 161) / 256)}, // top byte cleared
    };
    for (const Case& c : cases) {
        fillScreen(c.old);
        // Extents of 0 blend exactly the one pixel that is read back.
        blendRect(5, 5, 0, 0, c.alpha, c.r, c.g, c.b);
        EXPECT_EQ(screenBuffer.at(5, 5), c.expected) << std::hex << c.old << " alpha " << std::dec << c.alpha;
    }
}

TEST(ClearScreen, EveryPixelBecomesBlack) {
    fillScreen(0xFFFFFFFF);
    clearScreen();
    EXPECT_EQ(changedPixels(0), 0);
}

} // namespace
