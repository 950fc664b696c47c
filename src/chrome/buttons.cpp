// Side buttons: skin keys, QUIT, the menu modes, RULES and HELP, MUTE and the four tunes.
#include "chrome/buttons.h"

#include "app/viewer_state.h"
#include "chrome/menu.h"
#include "chrome/mouse_state.h"
#include "chrome/program_data.h"
#include "chrome/status_scroller.h"
#include "chrome/transitions.h"
#include "content/prepared_page.h"
#include "display/frame_buffer.h"
#include "display/skin.h"
#include "music/music.h"
#include "platform/platform.h"

#include <algorithm>

ButtonState buttonState;

namespace {

bool clickAvailable() { return mouseState.buttonDown && !mouseState.clickLatch; }

void showPage(int page) {
    closingTransition();
    preparePage(page);
    openingTransition();
    clearMenuSelection();
}

} // namespace

void initButtons() {
    buttonState = ButtonState{};
    for (int i = 1; i <= ButtonCount; ++i) {
        SideButton& b = buttonState.buttons[i];
        b.x1 = readProgramData();
        b.y1 = readProgramData();
        b.width1 = readProgramData();
        b.height1 = readProgramData();
        b.selected = readProgramData();
        b.hoverGlow = readProgramData();
    }
    for (int i = 1; i <= ButtonCount; ++i) {
        SideButton& b = buttonState.buttons[i];
        b.x2 = readProgramData();
        b.y2 = readProgramData();
        b.width2 = readProgramData();
        b.height2 = readProgramData();
    }
}

bool insideButton(int i, int px, int py) {
    const SideButton& b = buttonState.buttons[i];
    const bool grunge = isGrunge();
    const int x = grunge ? b.x1 : b.x2;
    const int y = grunge ? b.y1 : b.y2;
    const int w = grunge ? b.width1 : b.width2;
    const int h = grunge ? b.height1 : b.height2;
    return x < px && px < x + w && y < py && py < y + h;
}

void buttonStep() {
    SideButton* buttons = buttonState.buttons;
    if (platform::keyEdge(platform::Key::F1)) currentSkin = SkinGrunge;
    if (platform::keyEdge(platform::Key::F2)) currentSkin = SkinCarbon;

    const int mx = mouseState.x;
    const int my = mouseState.y;
    if (clickAvailable()) {
        for (int i = ButtonQuit; i <= ButtonHelp; ++i) {
            if (buttons[i].selected || !insideButton(i, mx, my)) continue;
            mouseState.clickLatch = 1;
            for (int j = ButtonQuit; j <= ButtonHelp; ++j)
                buttons[j].selected = 0;
            buttons[i].selected = 1;
            switch (i) {
            case ButtonQuit: quitRequested = 1; break;
            case ButtonCharts: buttonState.menuMode = 1; break;
            case ButtonArticles: buttonState.menuMode = 2; break;
            case ButtonRules: showPage(12); break;
            case ButtonHelp: showPage(10); break;
            }
        }
    }
    if (clickAvailable() && !buttons[ButtonMute].selected && insideButton(ButtonMute, mx, my)) {
        mouseState.clickLatch = 1;
        muteOn();
        buttons[ButtonMute].selected = 1;
    }
    if (clickAvailable() && buttons[ButtonMute].selected && insideButton(ButtonMute, mx, my)) {
        mouseState.clickLatch = 1;
        muteOff();
        buttons[ButtonMute].selected = 0;
    }
    if (clickAvailable()) {
        for (int i = ButtonMusic1; i <= ButtonCount; ++i) {
            if (buttons[i].selected || !insideButton(i, mx, my)) continue;
            mouseState.clickLatch = 1;
            for (int j = ButtonMusic1; j <= ButtonCount; ++j)
                buttons[j].selected = 0;
            buttons[ButtonMute].selected = 0;
            buttons[i].selected = 1;
            resetStatusScroller(i - 6);
            startTune(i - 6);
        }
    }
    if (buttonState.menuMode == 1) buttons[ButtonCharts].selected = 1;
    if (buttonState.menuMode == 2) buttons[ButtonArticles].selected = 1;
}

void drawButtons() {
    const bool grunge = isGrunge();
    mouseState.pointerLook = 1;
    for (int i = 1; i <= ButtonCount; ++i) {
        SideButton& b = buttonState.buttons[i];
        const int x = grunge ? b.x1 : b.x2;
        const int y = grunge ? b.y1 : b.y2;
        const int w = grunge ? b.width1 : b.width2;
        const int h = grunge ? b.height1 : b.height2;
        if (b.hoverGlow > 0) b.hoverGlow = std::max(b.hoverGlow - 3, 0);
        if (b.selected) {
            if (grunge)
                blendRect(x, y, w, h, 125, 125, 70, 20);
            else
                blendRect(x, y, w, h, 95, 100, 150, 250);
            continue;
        }
        if (grunge)
            blendRect(x, y, w, h, b.hoverGlow, 30, 50, 125);
        else
            blendRect(x, y, w, h, b.hoverGlow, 50, 100, 250);
        if (insideButton(i, mouseState.x, mouseState.y)) {
            mouseState.pointerLook = 2;
            if (!mouseState.clickLatch) b.hoverGlow = std::min(b.hoverGlow + 10, 125);
        }
    }
}
