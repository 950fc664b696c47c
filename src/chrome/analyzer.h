// The spectrum analyzer under the status scroller: 40 bars lifted by the notes being heard.
//
// Start-up calls initAnalyzer. The viewer loop and the page transition
// frames call analyzerFrame after the page text, only while MUTE is not selected.
#pragma once

#include <cstdint>

constexpr int BarCount = 40;
constexpr int BarPitch = 12;
constexpr int BarBaseline = 147;
constexpr int BarCap = BarBaseline - 16; // a top is raised no higher than this before it sinks
constexpr int BarLeft = 157;             // left edge of bar 0
constexpr int BarColourRows = BarBaseline + 1;

struct AnalyzerState {
    // Screen row of each bar's top edge; smaller is taller. Below the baseline nothing is drawn.
    double barTops[BarCount] = {};
    // Bar colours by screen row, one table per skin (index 0 Grunge, 1 Carbon); rows 133..147 used.
    uint32_t barColours[2][BarColourRows] = {};
};

extern AnalyzerState analyzerState;

// Start-up and test fixtures: storeSpectrumColours, then resetAnalyzer.
void initAnalyzer();

// Fills both colour tables: two black rows, then a gradient from row 135 to the baseline.
void storeSpectrumColours();
// Every bar top back to the baseline.
void resetAnalyzer();
// Lifts bars from the notes of every channel (noteAt), then sinks and draws them into screenBuffer.
void analyzerFrame();

// The two halves of analyzerFrame, for tests.
void feedAnalyzer();
void drawAnalyzer();
