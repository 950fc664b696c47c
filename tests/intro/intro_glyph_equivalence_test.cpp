// The big-font drawers walking each column's set rows give the pixels of the per-pixel tests.
#include "display/frame_buffer.h"
#include "intro/big_font.h"
#include "intro/intro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The casts turn a negative coordinate into a huge unsigned value, so one comparison per axis
// rejects both sides of the screen.
void plot(int x, int y, uint32_t colour) {
    if (unsigned(x) < ScreenWidth && unsigned(y) < ScreenHeight) screenBuffer.at(x, y) = colour;
}

// The drawers as plain loops over every glyph pixel.
void fixedGlyphByPixels(int src, int x, int y) {
    // Keeps x + c within 1..ScreenWidth - 1: x = -2 starts at column 3, and x = -31 gives c0 = 32
    // > c1 = 31, so nothing is drawn.
    const int c0 = std::max(0, 1 - x), c1 = std::min(31, ScreenWidth - 1 - x);
    for (int c = c0; c <= c1; ++c)
        for (int r = 0; r < 32; ++r)
            if (introFontPixelSet(src + c, r)) plot(x + c + 1, y + r + 1, 0x444444);
    // Each pass covers the whole glyph before the next starts, because the offset copies overlap
    // and the later colour must win.
    for (int c = c0; c <= c1; ++c)
        for (int r = 0; r < 32; ++r)
            if (introFontPixelSet(src + c, r)) plot(x + c - 1, y + r - 1, 0xFFFFFF);
    // The row is tested here as well as in plot, since TitleColours[y + r] is read before plot can
    // reject it.
    for (int c = c0; c <= c1; ++c)
        for (int r = 0; r < 32; ++r)
            if (y + r >= 0 && y + r < ScreenHeight && introFontPixelSet(src + c, r))
                plot(x + c, y + r, uint32_t(bigFont.TitleColours[y + r]));
}

void waveGlyphByPixels(int src, int x) {
    // Stops one column earlier than the fixed glyph, so x + c + d stays on screen for d = -1 and d
    // = 1 alike.
    const int c0 = std::max(0, 1 - x), c1 = std::min(31, ScreenWidth - 2 - x);
    if (c0 > c1) return;
    for (int pass : {0, 1, 2}) {
        const int d = pass == 0 ? 1 : pass == 1 ? -1 : 0, shift = pass == 0 ? 20 : pass == 1 ? -20 : 0;
        for (int c = c0; c <= c1; ++c) {
            const int b = bigFont.WaveReflection[x + c];
            // The glyph is read bottom row first to mirror it. The bound on b + r also limits the
            // colour index, to 597 + 20 = 617 in the first pass.
            for (int r = 0; r < 32 && b + r < 598; ++r)
                if (introFontPixelSet(src + c, 31 - r))
                    plot(x + c + d, b + r + d, uint32_t(bigFont.ReflectionColours[b + r + shift]));
        }
    }
    // Drawn after all reflection passes, so the upright letters cover the reflection where they
    // meet.
    for (int pass : {0, 1, 2}) {
        const int d = pass == 0 ? 1 : pass == 1 ? -1 : 0;
        for (int c = c0; c <= c1; ++c) {
            const int t = bigFont.WaveTop[x + c];
            for (int r = 0; r < 32; ++r)
                if (introFontPixelSet(src + c, r))
                    plot(x + c + d, t + r + d,
                         pass == 2   ? uint32_t(bigFont.ScrollColours[t + r])
                         : pass == 0 ? 0x444444u
                                     : 0xFFFFFFu);
        }
    }
}

TEST(BigFontByRows, EveryGlyphAtTheEdgesMatchesThePixelWalk) {
    initBigFont();
    prepareIntroFont();
    std::vector<uint32_t> expected(ScreenPixels);
    for (double phase : {0.0, 37.25, 1234.5}) {
        introTiming.introPhase = phase;
        // Runs after the phase is set, so both drawers work from tables for that phase.
        computeIntroTables();
        for (int glyph = 0; glyph < 59; ++glyph)
            for (int x : {-40, -31, -2, 0, 1, 300, 767, 768, 770, 798, 799}) {
                // Multiplying by an odd constant gives every pixel a different value, so a stray
                // or missing write shows up against the background.
                for (int i = 0; i < ScreenPixels; ++i)
                    screenBuffer.pixels[i] = uint32_t(i) * 2654435761u;
                std::copy(std::begin(screenBuffer.pixels), std::end(screenBuffer.pixels), expected.begin());
                std::swap_ranges(expected.begin(), expected.end(), screenBuffer.pixels);
                fixedGlyphByPixels(32 * glyph, x, 93);
                // Rows -10 and 580 push the glyph over the top and bottom edges, exercising the
                // vertical clipping.
                fixedGlyphByPixels(32 * glyph, x, -10);
                fixedGlyphByPixels(32 * glyph, x, 580);
                waveGlyphByPixels(32 * glyph, x);
                // Moves the reference picture into expected and hands the untouched pattern back
                // to screenBuffer, so both sets of drawers start from the same background.
                std::swap_ranges(expected.begin(), expected.end(), screenBuffer.pixels);
                drawFixedGlyph(32 * glyph, x, 93);
                drawFixedGlyph(32 * glyph, x, -10);
                drawFixedGlyph(32 * glyph, x, 580);
                drawWaveGlyph(32 * glyph, x);
                ASSERT_TRUE(std::equal(expected.begin(), expected.end(), screenBuffer.pixels))
                    << "glyph " << glyph << " at x " << x << ", phase " << phase;
            }
    }
}

} // namespace
