// The status line under the menu: the skin keys and the playing tune's credit, scrolling left.
#pragma once

struct StatusScroller {
    int textIndex = 1;         // 1..4: the status text shown, the current tune's
    int characterPosition = 1; // 1-based first character in the window
    double pixelOffset = 0.0;  // 0..9: how far the window slid past that character
};

extern StatusScroller statusScroller;

void initStatusScroller();
// Draws the 58-character window, then moves it one pixel. Viewer frame, after the analyzer.
void statusScrollerFrame();
// A tune switch: the new tune's text from its first character, keeping the pixel offset.
void resetStatusScroller(int tune);
