// Animated rules drawn from the frame's shared waves match the formula at every phase and width.
#include "app/app.h"
#include "display/frame_buffer.h"
#include "viewer/page_text.h"
#include "viewer/viewer_clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

uint32_t wave(double phase, double amplitude, double offset) {
    auto ch = [&](double v) { return static_cast<uint32_t>(std::lrint(amplitude * v + offset)); };
    return ch(std::sin(0.01 * phase)) << 16 | ch(std::sin(0.012 * phase + 0.96)) << 8 |
           ch(std::sin(0.013 * phase + 2.47));
}

// Phases change between calls, repeat, and widths grow past what the previous call needed.
TEST(RuleWaves, EveryCallMatchesTheFormula) {
    struct Call {
        double phase;
        int x, width;
    };
    const Call calls[] = {{0.0, 144, 507}, {0.0, 20, 750},       {12.5, 20, 750},       {12.5, 144, 507},
                          {12.5, 20, 779}, {1e6 + 0.25, 20, 10}, {1e6 + 0.25, 20, 750}, {3.0, 0, 799}};
    for (const Call& c : calls) {
        viewerClock.viewerPhase = c.phase;
        clearScreen();
        drawRule(300, c.x, c.width, 8);
        for (int k = 0; k <= c.width; ++k) {
            const double phase = c.phase + k;
            ASSERT_EQ(screenBuffer.at(c.x + k, 300), wave(phase, 124.0, 125.0)) << c.phase << " " << k;
            ASSERT_EQ(screenBuffer.at(c.x + k, 299), wave(phase, 64.0, 65.0)) << c.phase << " " << k;
            ASSERT_EQ(screenBuffer.at(c.x + k, 301), wave(phase, 64.0, 65.0)) << c.phase << " " << k;
        }
        if (c.x + c.width + 1 < ScreenWidth) {
            EXPECT_EQ(screenBuffer.at(c.x + c.width + 1, 300), 0u);
        }
    }
    viewerClock.viewerPhase = 0.0;
}

} // namespace
