// Page transitions: interleaved black column combs over the redrawn viewer, one present per step.
#include "chrome/transitions.h"

#include "app/viewer_state.h"
#include "display/display_window.h"
#include "display/frame_buffer.h"
#include "display/skin.h"
#include "platform/platform.h"

namespace {

constexpr int PanelLeft = 20;
constexpr int PanelRight = 767;
constexpr int PanelTop = 192;

void transitionStep(int s) {
    viewerFrameStart = platform::clockSeconds();
    drawViewerFrame();
    const int bottom = isGrunge() ? 569 : 570;
    // Row by row: the same pixels as column by column, in memory order.
    for (int y = PanelTop; y <= bottom; ++y) {
        uint32_t* row = screenBuffer.row(y);
        for (int i = 0; i <= s; i += 2) {
            row[PanelLeft + i] = 0;
            row[PanelRight - i] = 0;
        }
    }
    displayPresent(screenBuffer.pixels);
    platform::sleepMs(1);
    viewerPhase += (platform::clockSeconds() - viewerFrameStart) * 250.0;
}

} // namespace

void closingTransition() {
    for (int s = 0; s <= 740 && !platform::quitSignalled(); s += 10)
        transitionStep(s);
}

void openingTransition() {
    for (int s = 747; s >= 7 && !platform::quitSignalled(); s -= 10)
        transitionStep(s);
}
