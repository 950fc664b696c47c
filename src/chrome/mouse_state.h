// The mouse state every control reads: clamped position, button, click latch, pointer look.
#pragma once

// The drawn pointer's two pictures.
enum class PointerLook { Normal = 1, Hover = 2 };

struct MouseState {
    int x = 0;               // clamped to 1..789
    int y = 0;               // clamped to 1..589
    bool buttonDown = false; // while the left button is held
    bool clickLatch = false; // set when a press was used; cleared once the button is up
    PointerLook pointerLook = PointerLook::Normal;
};

extern MouseState mouseState;
