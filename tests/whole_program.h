// Whole-program runs on the headless platform: the frames the intro takes, and where to click the
// side buttons, read from the program's own button table rather than copied.
#pragma once

#include "app/app.h"
#include "chrome/buttons.h"
#include "display/skins.h"
#include "platform/headless/headless.h"

namespace whole_program {

// The intro loop runs from about frame 100 (after its opening static at 16 ms a frame); Escape at
// IntroExitFrame leaves it, and its 3 s of closing static are over before ViewerFrame.
constexpr int IntroLoopFrame = 130;
constexpr int IntroExitFrame = 150;
constexpr int ViewerFrame = 500;

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// The centre of button 1..10 on a skin, from the table start-up reads (it leaves the button state
// as start-up makes it).
inline ScreenPoint buttonCentre(int button, int skin = SkinGrunge) {
    initButtons();
    const SideButton& b = buttonState.buttons[button];
    if (skin == SkinGrunge) return {b.x1 + b.width1 / 2, b.y1 + b.height1 / 2};
    return {b.x2 + b.width2 / 2, b.y2 + b.height2 / 2};
}

// A click at the centre of a side button, read by the mouse input step of `frame`.
inline void clickButton(int frame, int button, int skin = SkinGrunge) {
    const ScreenPoint p = buttonCentre(button, skin);
    headless::click(frame, p.x, p.y);
}

} // namespace whole_program
