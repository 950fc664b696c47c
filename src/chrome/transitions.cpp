// Page transitions: interleaved black column combs over the redrawn viewer, one present per step.
#include "chrome/transitions.h"

#include "display/display_window.h"
#include "display/frame_buffer.h"
#include "display/screen_layout.h"
#include "display/skins.h"
#include "platform/platform.h"
#include "viewer/viewer_clock.h"

#include <algorithm>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr int PanelLeft = PagePanel.left;
constexpr int PanelRight = PagePanel.right;
constexpr int PanelTop = PagePanel.top;

// Columns first, first + 2, ... up to last (same parity) become black; the ones between keep their
// value. Four pixels per step, two of them cleared; last + 1 must lie on the row.
void blackenEveryOther(uint32_t* row, int first, int last) {
    int c = first;
#ifdef __SSE2__
    const __m128i keepOdd = _mm_setr_epi32(0, -1, 0, -1);
    for (; c + 2 <= last; c += 4) {
        __m128i* p = reinterpret_cast<__m128i*>(row + c);
        _mm_storeu_si128(p, _mm_and_si128(_mm_loadu_si128(p), keepOdd));
    }
#endif
    for (; c <= last; c += 2)
        row[c] = 0;
}

// The comb of the step being drawn: columns PanelLeft + i and PanelRight - i for even i up to reach,
// on rows PanelTop..bottom.
struct Comb {
    int reach = 0;
    int bottom = 0;
};

struct TransitionState {
    FrameDrawer drawFrame = nullptr;
    Comb comb;
};
TransitionState transitionState;

// One row of the comb. The two combs fall on columns of opposite parity, so where they overlap every
// column is black.
void combRow(uint32_t* row, int y) {
    const Comb& comb = transitionState.comb;
    if (y < PanelTop || y > comb.bottom) return;
    const int leftEnd = PanelLeft + comb.reach, rightStart = PanelRight - comb.reach;
    if (rightStart <= leftEnd) {
        blackenEveryOther(row, PanelLeft, rightStart - 1);
        std::fill(row + rightStart, row + leftEnd + 1, 0u);
        blackenEveryOther(row, leftEnd + 1, PanelRight);
    } else {
        blackenEveryOther(row, PanelLeft, leftEnd);
        blackenEveryOther(row, rightStart, PanelRight);
    }
}

void transitionStep(int s) {
    startViewerClockFrame();
    if (transitionState.drawFrame) transitionState.drawFrame();
    transitionState.comb.reach = s & ~1;
    transitionState.comb.bottom = currentSkinLayout().panelBottom;
    // The comb goes on each row as the present reaches it, while the row is in the cache.
    displayPresentFinishing(screenBuffer.pixels, combRow);
    platform::sleepMs(1);
    advanceViewerClock();
}

} // namespace

void initTransitions(FrameDrawer drawFrame) { transitionState = TransitionState{drawFrame, Comb{}}; }

void closingTransition() {
    for (int s = 0; s <= 740 && !platform::quitSignalled(); s += 10)
        transitionStep(s);
}

void openingTransition() {
    for (int s = 747; s >= 7 && !platform::quitSignalled(); s -= 10)
        transitionStep(s);
}
