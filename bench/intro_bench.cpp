// The intro's per-frame drawing: one whole intro frame, its parts, and one frame of static.
#include "app/app.h"
#include "content/issue_content.h"
#include "display/display_window.h"
#include "display/frame_buffer.h"
#include "intro/backdrop.h"
#include "intro/big_font.h"
#include "intro/intro.h"
#include "platform/headless/headless.h"

#include <benchmark/benchmark.h>

namespace {

// The intro as its loop runs it, with the scroller's row full of letters and things moving.
void enterIntroLoop() {
    // Everything from here to the end of the function runs before the timed loops, so table
    // building, font preparation and star set-up are left out of the figures.
    headless::reset();
    buildProgramTables();
    prepareIntroFont();
    initStars();
    issueContent.introScrollText = std::string(40, 'M');
    introTiming.introFrameTicks = 4.0;
    // A fixed starting phase gives each benchmark that calls this the same first frame.
    introTiming.introPhase = 123.0;
    layIntroBackground();
}

void BM_IntroFrameDrawing(benchmark::State& state) {
    enterIntroLoop();
    for (auto _ : state) {
        // The pass ends by laying the background for the next one, so the bars, stars, title and
        // letters are drawn over a fresh background; enterIntroLoop lays the one that the first
        // pass needs.
        drawRasterBars();
        computeIntroTables();
        drawStars();
        drawIntroTitle();
        runIntroScroller();
        layIntroBackground();
        // The loop moves the phase on by hand, 0.8 a pass: 123.0, 123.8, 124.6 and so on.
        introTiming.introPhase += 0.8;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_IntroFrameDrawing);

void BM_ComputeIntroTables(benchmark::State& state) {
    enterIntroLoop();
    for (auto _ : state) {
        computeIntroTables();
        introTiming.introPhase += 0.8;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComputeIntroTables);

void BM_ScrollerRowOf28Glyphs(benchmark::State& state) {
    enterIntroLoop();
    // Computed once, ahead of the loop, so that the timing covers the row of glyphs and not the
    // tables.
    computeIntroTables();
    const std::string row(28, 'M');
    for (auto _ : state) {
        drawScrollerRow(row, -3);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScrollerRowOf28Glyphs);

void BM_IntroTitle(benchmark::State& state) {
    enterIntroLoop();
    computeIntroTables();
    for (auto _ : state) {
        drawIntroTitle();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_IntroTitle);

void BM_BackgroundAndBars(benchmark::State& state) {
    enterIntroLoop();
    for (auto _ : state) {
        // The first and last steps of the whole frame in the same order, without the stars, title
        // and scroller between them; the phase stands still here.
        drawRasterBars();
        layIntroBackground();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BackgroundAndBars);

} // namespace
