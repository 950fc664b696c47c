// The mouse state every control reads: clamped position, button, click latch, pointer look.
#pragma once

#include <cstdint>

struct MouseState {
    int x = 0;               // clamped to 1..789
    int y = 0;               // clamped to 1..589
    int buttonDown = 0;      // 1 while the left button is held
    int clickLatch = 0;      // set when a press was used; cleared once the button is up
    uint8_t pointerLook = 1; // 1 normal, 2 hover
};

extern MouseState mouseState;
