// The translucent rectangle's block loop and the row fill's block stores give the plain loops' pixels.
#include "display/frame_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

namespace {

// The reference for one channel: cut it out, mix, divide by 256 rounding down, and move it back.
// With old 255, colour 0 and alpha 125 it gives 255 * 131 / 256 = 130. Joining three such channels
// leaves the top byte 0.
uint32_t blendedChannel(uint32_t old, uint32_t colour, int alpha, int shift) {
    const uint32_t o = (old >> shift) & 0xFF, c = (colour >> shift) & 0xFF;
    return ((c * alpha + o * (256 - alpha)) / 256) << shift;
}

TEST(BlendRectBlocks, EveryWidthAndOffsetMatchesTheFormula) {
    // A fixed seed gives the same pixels in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<uint32_t> before(ScreenPixels);
    for (uint32_t& p : before)
        p = random(); // top bytes set too: the blend clears them
    struct Case {
        int alpha, r, g, b;
    };
    const Case cases[] = {{0, 255, 255, 255}, {1, 0, 0, 0},         {60, 100, 100, 100},
                          {125, 125, 70, 20}, {255, 255, 255, 255}, {95, 100, 150, 250}};
    for (const Case& c : cases) {
        const uint32_t colour = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
        // Four neighbouring start columns with 1 to 10 pixels each cover short runs and whole
        // groups of four with every possible remainder.
        for (int x = 100; x < 104; ++x)
            for (int w = 0; w <= 9; ++w) {
                // Blending reads the old pixels, so each case must start from the same saved
                // screen.
                std::copy(before.begin(), before.end(), screenBuffer.pixels);
                blendRect(x, 50, w, 2, c.alpha, c.r, c.g, c.b);
                // Also checks a border of one pixel around rows 50 to 52, where a block written
                // too far would show. Those pixels must keep even their top byte.
                for (int y = 49; y <= 53; ++y)
                    for (int px = x - 1; px <= x + w + 1; ++px) {
                        const uint32_t old = before[y * ScreenWidth + px];
                        const bool inside = y >= 50 && y <= 52 && px >= x && px <= x + w;
                        const uint32_t expected = inside ? blendedChannel(old, colour, c.alpha, 16) |
                                                               blendedChannel(old, colour, c.alpha, 8) |
                                                               blendedChannel(old, colour, c.alpha, 0)
                                                         : old;
                        ASSERT_EQ(screenBuffer.at(px, y), expected)
                            << "alpha " << c.alpha << " x " << x << " w " << w << " at " << px << "," << y;
                    }
            }
    }
}

} // namespace

namespace {

// Row fills in blocks and tail: exactly columns x0..x1 change, whatever the width and offset.
TEST(FillRowSpanBlocks, EveryWidthAndOffsetFillsExactlyItsColumns) {
    for (int x0 = 0; x0 < 5; ++x0)
        for (int width = 1; width <= 40; ++width) {
            // The last column is included, so width 1 means x0 equals x1.
            const int x1 = x0 + width - 1;
            std::fill(std::begin(screenBuffer.pixels), std::end(screenBuffer.pixels), 0x00123456u);
            fillRowSpan(7, x0, x1, 0x00ABCDEF);
            // The widest fill ends at column 4 + 40 - 1 = 43, so columns 44 to 49 and the rows
            // above and below must never change.
            for (int y = 6; y <= 8; ++y)
                for (int x = 0; x < 50; ++x) {
                    const bool inside = y == 7 && x >= x0 && x <= x1;
                    ASSERT_EQ(screenBuffer.at(x, y), inside ? 0x00ABCDEFu : 0x00123456u)
                        << "x0 " << x0 << " width " << width << " at " << x << "," << y;
                }
        }
    // The last row at full width, where one store too many would run past the end of the buffer.
    fillRowSpan(599, 0, 799, 0x00FFFFFF);
    EXPECT_EQ(screenBuffer.at(0, 599), 0x00FFFFFFu);
    EXPECT_EQ(screenBuffer.at(799, 599), 0x00FFFFFFu);
    // Row 598 still holds the background from the last round of the loop.
    EXPECT_EQ(screenBuffer.at(799, 598), 0x00123456u);
}

} // namespace
