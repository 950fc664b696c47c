// Cost of drawing a full page (33 slots x 81 columns) and of the shared text primitive.
#include "content/prepared_page.h"
#include "display/frame_buffer.h"
#include "viewer/font_sheet.h"
#include "viewer/page_text.h"
#include "viewer/scroll_state.h"

#include <benchmark/benchmark.h>

namespace {

// Every slot full of text; every fourth line carries a rule (transparent drawer), the rest are plain.
void fillFullPage(bool rules) {
    initFontSheet();
    for (int line = 0; line < 40; ++line) {
        // Columns 1 to 80 are filled; column 0 is left as it was.
        for (int c = 1; c < 81; ++c) {
            preparedPage.characters[line][c] = uint8_t(33 + (line * 7 + c) % 90);
            // The style changes every ten columns: 1 up to column 9, 2 from 10 to 19, then 1
            // again.
            preparedPage.glyphStyles[line][c] = uint8_t(1 + (c / 10) % 2);
            preparedPage.colourVariants[line][c] = uint8_t(1 + (line + c) % 30);
        }
        const bool ruled = rules && line % 4 == 0;
        // Flag and style are set together on every line, ruled or not, so rules left by an earlier
        // benchmark are cleared.
        preparedPage.ruleFlags[line] = ruled ? "8" : "0";
        preparedPage.ruleStyles[line] = ruled ? 8 : 0;
    }
    preparedPage.lineCount = 40;
    // Starts from a default scroll state, whatever ran before.
    scrollState = ScrollState{};
}

void BM_PlainPage(benchmark::State& state) {
    fillFullPage(false);
    for (auto _ : state) {
        drawPageRules(0);
        drawPageText(0);
        benchmark::DoNotOptimize(screenBuffer.pixels[300 * ScreenWidth + 400]);
    }
}
BENCHMARK(BM_PlainPage);

void BM_PageWithAnimatedRules(benchmark::State& state) {
    fillFullPage(true);
    // The loop body matches BM_PlainPage, so the difference between the two figures is what the 10
    // ruled lines of 40 cost.
    for (auto _ : state) {
        drawPageRules(0);
        drawPageText(0);
        benchmark::DoNotOptimize(screenBuffer.pixels[300 * ScreenWidth + 400]);
    }
}
BENCHMARK(BM_PageWithAnimatedRules);

void BM_MenuLabel(benchmark::State& state) {
    initFontSheet();
    for (auto _ : state) {
        drawText("CHARTS OF THE MONTH: TOP 30 DEMOS", 150, 80, 144, 651, 60, 120, 1, 13);
        benchmark::DoNotOptimize(screenBuffer.pixels[85 * ScreenWidth + 160]);
    }
}
BENCHMARK(BM_MenuLabel);

} // namespace
