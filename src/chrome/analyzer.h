// The spectrum analyzer under the status scroller: 40 bars lifted by the notes being heard.
//
// Start-up calls initAnalyzer. The viewer loop and the page transition
// frames call analyzerFrame after the page text, only while MUTE is not selected.
#pragma once

#include "display/skin.h"

#include <cstdint>

constexpr int BarCount = 40;
constexpr int BarPitch = 12;
constexpr int BarBaseline = 147;
constexpr int BarCap = BarBaseline - 16; // a top is raised no higher than this before it sinks
constexpr int BarLeft = 157;             // left edge of bar 0
constexpr int GradientTop = BarBaseline - AnalyzerGradientRows + 1; // first row of the skin's gradient

struct AnalyzerState {
    // Screen row of each bar's top edge; smaller is taller. Below the baseline nothing is drawn.
    double barTops[BarCount] = {};
};

extern AnalyzerState analyzerState;

// Start-up and test fixtures: resetAnalyzer.
void initAnalyzer();

// A bar's colour on a screen row before the skin's row offset: black above GradientTop (rows 133
// and 134 are reached), then the skin's gradient down to the baseline.
uint32_t barColour(const SkinAnalyzer& skin, int row);
// Every bar top back to the baseline.
void resetAnalyzer();
// Lifts bars from the notes of every channel (noteAt), then sinks and draws them into screenBuffer.
void analyzerFrame();

// The two halves of analyzerFrame, for tests.
void feedAnalyzer();
void drawAnalyzer();
