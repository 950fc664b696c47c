// Side buttons: skin keys, QUIT, the menu modes, RULES and HELP, MUTE and the four tunes.
#include "chrome/buttons.h"

#include "chrome/menu.h"
#include "chrome/mouse_state.h"
#include "chrome/program_data.h"
#include "chrome/status_scroller.h"
#include "chrome/transitions.h"
#include "content/issue_content.h"
#include "display/frame_buffer.h"
#include "display/skin.h"
#include "music/music.h"
#include "platform/platform.h"
#include "viewer/scrolling.h"

#include <algorithm>

ButtonState buttonState;

namespace {

bool clickAvailable() { return mouseState.buttonDown && !mouseState.clickLatch; }

void showPage(int page) {
    closingTransition();
    openPage(page);
    openingTransition();
    clearMenuSelection();
}

} // namespace

void initButtons() {
    buttonState = ButtonState{};
    ProgramDataReader data(ButtonDataStart);
    for (int i = 1; i <= ButtonCount; ++i) {
        SideButton& b = buttonState.buttons[i];
        b.x1 = data.next();
        b.y1 = data.next();
        b.width1 = data.next();
        b.height1 = data.next();
        b.selected = data.next() != 0;
        b.hoverGlow = data.next();
    }
    for (int i = 1; i <= ButtonCount; ++i) {
        SideButton& b = buttonState.buttons[i];
        b.x2 = data.next();
        b.y2 = data.next();
        b.width2 = data.next();
        b.height2 = data.next();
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
    if (platform::keyEdge(platform::Key::F1)) skinState.currentSkin = SkinGrunge;
    if (platform::keyEdge(platform::Key::F2)) skinState.currentSkin = SkinCarbon;

    const int mx = mouseState.x;
    const int my = mouseState.y;
    if (clickAvailable()) {
        for (int i = ButtonQuit; i <= ButtonHelp; ++i) {
            if (buttons[i].selected || !insideButton(i, mx, my)) continue;
            mouseState.clickLatch = true;
            for (int j = ButtonQuit; j <= ButtonHelp; ++j)
                buttons[j].selected = false;
            buttons[i].selected = true;
            switch (i) {
            case ButtonQuit: buttonState.quitRequested = true; break;
            case ButtonCharts: buttonState.menuMode = MenuMode::Charts; break;
            case ButtonArticles: buttonState.menuMode = MenuMode::Articles; break;
            case ButtonRules: showPage(RulesPage); break;
            case ButtonHelp: showPage(HelpPage); break;
            }
        }
    }
    if (clickAvailable() && !buttons[ButtonMute].selected && insideButton(ButtonMute, mx, my)) {
        mouseState.clickLatch = true;
        muteOn();
        buttons[ButtonMute].selected = true;
    }
    if (clickAvailable() && buttons[ButtonMute].selected && insideButton(ButtonMute, mx, my)) {
        mouseState.clickLatch = true;
        muteOff();
        buttons[ButtonMute].selected = false;
    }
    if (clickAvailable()) {
        for (int i = ButtonMusic1; i <= ButtonCount; ++i) {
            if (buttons[i].selected || !insideButton(i, mx, my)) continue;
            mouseState.clickLatch = true;
            for (int j = ButtonMusic1; j <= ButtonCount; ++j)
                buttons[j].selected = false;
            buttons[ButtonMute].selected = false;
            buttons[i].selected = true;
            resetStatusScroller(tuneOfButton(i));
            startTune(tuneOfButton(i));
        }
    }
    if (buttonState.menuMode == MenuMode::Charts) buttons[ButtonCharts].selected = true;
    if (buttonState.menuMode == MenuMode::Articles) buttons[ButtonArticles].selected = true;
}

void drawButtons() {
    const bool grunge = isGrunge();
    mouseState.pointerLook = PointerLook::Normal;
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
            mouseState.pointerLook = PointerLook::Hover;
            if (!mouseState.clickLatch) b.hoverGlow = std::min(b.hoverGlow + 10, 125);
        }
    }
}
