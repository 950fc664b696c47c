// The clamped mouse state, the click latch's release and the 11 x 11 drawn pointer.
#include "chrome/mouse.h"

#include "chrome/program_data.h"
#include "display/display_window.h"
#include "display/frame_buffer.h"
#include "viewer/scrolling.h"

MouseState mouseState;
PointerPicture pointerPicture;

namespace {

// Colours of codes 1..4: outline, body, light edge, shaded edge.
constexpr uint32_t NormalColours[5] = {0, 0x111133, 0x8888AA, 0xCCCCEE, 0x555577};
constexpr uint32_t HoverColours[5] = {0, 0x221100, 0xDDBB77, 0xFFEEAA, 0x995522};

} // namespace

void initPointer() {
    mouseState = MouseState{};
    ProgramDataReader data(PointerDataStart);
    for (int i = 0; i < 121; ++i) {
        int code = data.next();
        bool known = code >= 1 && code <= 4;
        pointerPicture.normalSet[i] = known ? NormalColours[code] : 0;
        pointerPicture.hoverSet[i] = known ? HoverColours[code] : 0;
    }
}

void mouseInputStep() {
    if (!mouseLeft() && mouseState.clickLatch) mouseState.clickLatch = false;
    mouseState.x = mouseX();
    mouseState.y = mouseY();
    mouseState.buttonDown = mouseLeft() != 0;
    if (mouseState.x < 1) mouseState.x = 1;
    if (mouseState.x > 789) mouseState.x = 789;
    if (mouseState.y > 589) mouseState.y = 589;
    if (mouseState.y < 1) mouseState.y = 1;
}

void scrollbarMouseStep() {
    switch (updateScrollbarDrag(mouseState.x, mouseState.y, mouseState.buttonDown)) {
    case ThumbPointer::Away: break;
    case ThumbPointer::Over: mouseState.pointerLook = PointerLook::Hover; break;
    case ThumbPointer::Held: mouseState.pointerLook = PointerLook::Normal; break;
    }
}

void drawPointer(int x, int y) {
    const uint32_t* set =
        mouseState.pointerLook == PointerLook::Normal ? pointerPicture.normalSet : pointerPicture.hoverSet;
    // Clipped to the frame on every side: the input step keeps the arrow inside, but a tip on the
    // first row or column must still show, and nothing may spill into a neighbouring row.
    for (int row = 0; row < 11; ++row) {
        if (y + row < 0 || y + row >= ScreenHeight || !drawnRows.has(y + row)) continue;
        for (int col = 0; col < 11; ++col) {
            if (x + col < 0 || x + col >= ScreenWidth) continue;
            if (uint32_t c = set[row * 11 + col]) screenBuffer.at(x + col, y + row) = c;
        }
    }
}
