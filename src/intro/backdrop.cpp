// The intro backdrop: background fade, raster bars and the star field, all drawn into the screen buffer.
#include "intro/backdrop.h"

#include "display/frame_buffer.h"
#include "intro/intro.h"
#include "platform/platform.h"

#include <cmath>

// Paints the intro's backdrop straight into screenBuffer. layIntroBackground writes every row, so
// it has to come before the bars and stars of the same frame. Bars are computed afresh from
// introPhase, while stars keep their positions in backdrop, which initStars scatters and drawStars
// advances.
BackdropState backdrop;

namespace {

struct StarLayer {
    double speed;
    uint32_t core;
    uint32_t rim;
};

// Stars 1..100, 101..200 and 201..300: the farther the layer, the slower and darker.
constexpr StarLayer StarLayers[3] = {
    {0.6, 0x222222, 0x111111},
    {1.2, 0x444444, 0x222222},
    {1.8, 0x999999, 0x444444},
};

const StarLayer& layerOf(int star) { return StarLayers[star <= 100 ? 0 : star <= 200 ? 1 : 2]; }

void fillRow(int y, uint32_t colour) { fillRowSpan(y, 0, ScreenWidth - 1, colour); }

} // namespace

void initBackdrop() { backdrop = BackdropState{}; }

void initStars() {
    for (int i = 1; i <= backdrop.starCount; ++i) {
        backdrop.starX[i] = platform::randomUnit() * 800.0;
        backdrop.starY[i] = platform::randomUnit() * 470.0 + 22.0;
    }
}

void drawStars() {
    for (int i = 1; i <= backdrop.starCount; ++i) {
        const int x = static_cast<int>(std::floor(backdrop.starX[i]));
        const int y = static_cast<int>(std::floor(backdrop.starY[i]));
        const StarLayer& layer = layerOf(i);
        backdrop.starX[i] += layer.speed * introTiming.introFrameTicks;
        // The star covers x-1..x+2 and y-1..y+2, a 2 x 2 core with its rim, so these limits keep
        // all twelve writes inside the buffer.
        if (x > 4 && x < 796 && y > 0 && y < ScreenHeight - 2) { // rows are 22..491 from initStars
            screenBuffer.at(x, y) = layer.core;
            screenBuffer.at(x + 1, y) = layer.core;
            screenBuffer.at(x, y + 1) = layer.core;
            screenBuffer.at(x + 1, y + 1) = layer.core;
            screenBuffer.at(x + 2, y) = layer.rim;
            screenBuffer.at(x + 2, y + 1) = layer.rim;
            screenBuffer.at(x - 1, y) = layer.rim;
            screenBuffer.at(x - 1, y + 1) = layer.rim;
            screenBuffer.at(x, y - 1) = layer.rim;
            screenBuffer.at(x + 1, y - 1) = layer.rim;
            screenBuffer.at(x, y + 2) = layer.rim;
            screenBuffer.at(x + 1, y + 2) = layer.rim;
        }
        // Subtracting rather than zeroing keeps the overshoot: 800.6 re-enters at 0.6.
        if (backdrop.starX[i] > 800.0) backdrop.starX[i] -= 800.0;
    }
}

void drawRasterBars() {
    for (int i = 1; i <= 7; ++i) {
        // 180 units of phase make about one full turn, and neighbouring bars are 4 units apart.
        const double theta = (4 * i + introTiming.introPhase) * 3.14 / 90;
        drawRasterBar(2 * i, static_cast<int>(std::nearbyint(std::sin(theta) * 100.0 + 375.0)));
        // Tops run from 515 to 675, so these bars can leave the screen; drawRasterBar skips the
        // rows outside.
        drawRasterBar(i, static_cast<int>(std::nearbyint(std::sin(theta) * -80.0 + 595.0)));
    }
}

void drawRasterBar(int step, int top) {
    int v = 0;
    for (int r = 0; r < 32; ++r) {
        // Rises for 16 rows and falls for 16, ending at 0. Step 14 peaks at 224, which still fits
        // the blue byte; a step above 15 would spill into green.
        v += r < 16 ? step : -step;
        const int row = top + r;
        if (row >= 0 && row < ScreenHeight) fillRow(row, static_cast<uint32_t>(v));
    }
}

void layIntroBackground() {
    fillRow(0, 0);
    // Blue falls from 150 in row 1 to 3 in row 50.
    for (int r = 1; r <= 50; ++r)
        fillRow(r, static_cast<uint32_t>(150 - 3 * (r - 1)));
    for (int r = 51; r < ScreenHeight; ++r)
        fillRow(r, 0);
}
