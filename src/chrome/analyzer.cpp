// Spectrum bars: fed from the module player's heard row, sinking two rows per frame.
#include "chrome/analyzer.h"

#include "display/frame_buffer.h"
#include "display/skin.h"
#include "music/module_player.h"
#include "music/music.h"

#include <cmath>

AnalyzerState analyzerState;

namespace {

// Rows 135 to 147.
constexpr uint32_t GrungeGradient[] = {0xEEBB33, 0xDDAA33, 0xCC9933, 0xBB8833, 0xAA7733, 0x996622, 0x885522,
                                       0x774422, 0x663322, 0x552211, 0x441111, 0x331111, 0x221111};
constexpr uint32_t CarbonGradient[] = {0x33BBEE, 0x33AADD, 0x3399CC, 0x3388BB, 0x3377AA, 0x226699, 0x225588,
                                       0x224477, 0x223366, 0x221155, 0x111144, 0x111133, 0x111122};
constexpr int GradientTop = 135;
constexpr int NoteOfBarZero = 45;

} // namespace

void storeSpectrumColours() {
    for (auto& table : analyzerState.barColours)
        for (uint32_t& c : table)
            c = 0;
    for (int i = 0; i < BarBaseline - GradientTop + 1; ++i) {
        analyzerState.barColours[0][GradientTop + i] = GrungeGradient[i];
        analyzerState.barColours[1][GradientTop + i] = CarbonGradient[i];
    }
}

void initAnalyzer() {
    storeSpectrumColours();
    resetAnalyzer();
}

void resetAnalyzer() {
    for (double& top : analyzerState.barTops)
        top = BarBaseline;
}

void feedAnalyzer() {
    for (int c = 0; c < musicState.channelCount; ++c) {
        const int note = modulePlayer.noteAt(c) & 0xFF;
        const int b = note - NoteOfBarZero;
        if (b < 1 || b > BarCount - 2) continue;
        analyzerState.barTops[b] -= 4;
        analyzerState.barTops[b - 1] -= 3;
        analyzerState.barTops[b + 1] -= 3;
    }
}

void drawAnalyzer() {
    const int table = isGrunge() ? 0 : 1;
    const int offset = isGrunge() ? 0 : 2;
    for (int i = 0; i < BarCount; ++i) {
        double& top = analyzerState.barTops[i];
        if (top < BarCap) top = BarCap;
        if (top <= BarBaseline) top += 2;
        const int x = BarLeft + BarPitch * i;
        for (int j = static_cast<int>(std::floor(top)); j <= BarBaseline; ++j)
            fillRowSpan(j + offset, x + 1, x + 11, analyzerState.barColours[table][j]);
    }
}

void analyzerFrame() {
    feedAnalyzer();
    drawAnalyzer();
}
