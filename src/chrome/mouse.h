// Mouse input after each viewer frame's present, and the drawn pointer with its two looks.
#pragma once

#include "chrome/mouse_state.h"

#include <cstdint>

struct PointerPicture {
    uint32_t normalSet[121]; // look 1, 0 = transparent
    uint32_t hoverSet[121];  // look 2
};

extern PointerPicture pointerPicture;

// Start-up: reads the 121 pointer codes from their place in the program data and builds both colour
// sets; resets the mouse state.
void initPointer();

// Viewer loop, after present: latch release, position and button (clamped).
void mouseInputStep();

// Viewer loop, after the thumb is drawn on a page with a scrollbar: the scrollbar drag with the
// mouse state, and the pointer look it asks for.
void scrollbarMouseStep();

// Last drawing of a viewer frame: the arrow of the current look with its tip at (x, y).
void drawPointer(int x, int y);
