// Spectrum bars: fed from the module player's heard row, sinking two rows per frame.
#include "chrome/analyzer.h"

#include "display/frame_buffer.h"
#include "display/skins.h"
#include "music/module_player.h"
#include "music/music.h"

#include <cmath>

// Each frame raises bars for the notes being heard, then sinks and paints them. The two halves
// share only barTops, where a smaller row means a taller bar, so a bar outlives its note and falls
// back over later frames.
AnalyzerState analyzerState;

namespace {

constexpr int NoteOfBarZero = 45;

} // namespace

uint32_t barColour(const SkinAnalyzer& skin, int row) {
    if (row < GradientTop || row > BarBaseline) return 0;
    return skin.gradient[row - GradientTop];
}

void initAnalyzer() { resetAnalyzer(); }

void resetAnalyzer() {
    for (double& top : analyzerState.barTops)
        top = BarBaseline;
}

void feedAnalyzer() {
    for (int c = 0; c < musicState.channelCount; ++c) {
        const int note = modulePlayer.noteAt(c) & 0xFF;
        const int b = note - NoteOfBarZero;
        // Notes 46 to 83 pass, giving bars 1 to 38, so both neighbours exist.
        if (b < 1 || b > BarCount - 2) continue;
        analyzerState.barTops[b] -= 4;
        analyzerState.barTops[b - 1] -= 3;
        analyzerState.barTops[b + 1] -= 3;
    }
}

void drawAnalyzer() {
    const SkinAnalyzer& skin = currentSkinLayout().analyzer;
    for (int i = 0; i < BarCount; ++i) {
        double& top = analyzerState.barTops[i];
        // Capping comes before sinking, so the highest drawn top is 131 + 2 = 133. A bar at 149
        // hit once goes to 145, then 147, and shows one row.
        if (top < BarCap) top = BarCap;
        if (top <= BarBaseline) top += 2;
        const int x = BarLeft + BarPitch * i;
        for (int j = static_cast<int>(std::floor(top)); j <= BarBaseline; ++j)
            fillRowSpan(j + skin.rowOffset, x + 1, x + 11, barColour(skin, j));
    }
}

void analyzerFrame() {
    feedAnalyzer();
    drawAnalyzer();
}
