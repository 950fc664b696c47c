// The view's scroll position, the scrollbar drag and glow, and the wheel readings.
#pragma once

struct ScrollState {
    int scrollTop = 0;     // page line shown in slot 0
    int subLineOffset = 0; // pixels added to every slot's y
    bool dragging = false; // while the thumb is dragged
    int thumbGlow = 0;     // 0..125 in steps of 5
    double wheelNow = 0.0;
    double wheelBefore = 0.0;
    int pagesOpened = 0; // openPage calls: a new page, even the same one again, is drawn anew
};

extern ScrollState scrollState;
