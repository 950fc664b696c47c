// Side buttons: skin keys, QUIT, the menu modes, RULES and HELP, MUTE and the four tunes.
#include "chrome/buttons.h"

#include "chrome/menu.h"
#include "chrome/mouse_state.h"
#include "chrome/program_data.h"
#include "chrome/status_scroller.h"
#include "chrome/transitions.h"
#include "content/issue_content.h"
#include "display/frame_buffer.h"
#include "display/skins.h"
#include "music/music.h"
#include "platform/platform.h"
#include "viewer/scrolling.h"

#include <algorithm>

// Turns mouse presses on the side rectangles into page, menu mode, mute and tune changes, and
// paints the highlights. The step handles the buttons in groups that share one click latch, so a
// press used by one group is gone for the next. The selected flags it leaves steer both the
// drawing and the next hit tests, while the glow belongs to the drawing alone.
ButtonState buttonState;

namespace {

// Asked again before each group, because an earlier group may have set the latch in the same
// frame.
bool clickAvailable() { return mouseState.buttonDown && !mouseState.clickLatch; }

SkinRect readRect(ProgramDataReader& data) {
    SkinRect r;
    r.x = data.next();
    r.y = data.next();
    r.width = data.next();
    r.height = data.next();
    return r;
}

void drawBlend(const SkinRect& r, int alpha, const SkinBlend& colour) {
    blendRect(r.x, r.y, r.width, r.height, alpha, colour.red, colour.green, colour.blue);
}

// The order matters: the closing frames still draw the old page, and openPage must run before the
// opening frames redraw the viewer. Menu marks go last, so they stay visible throughout.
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
        skinState.grunge.buttons[i] = readRect(data);
        b.selected = data.next() != 0;
        b.hoverGlow = data.next();
    }
    // The reader continues where the first loop stopped, at index 121 + 10 * 6 = 181, so that loop
    // must consume exactly six values per button.
    for (int i = 1; i <= ButtonCount; ++i)
        skinState.carbon.buttons[i] = readRect(data);
}

bool insideButton(int i, int px, int py) {
    const SkinRect& r = currentSkinLayout().buttons[i];
    const int x = r.x, y = r.y, w = r.width, h = r.height;
    // Edges do not count: x 35 with width 88 accepts 36 to 122.
    return x < px && px < x + w && y < py && py < y + h;
}

void buttonStep() {
    SideButton* buttons = buttonState.buttons;
    if (platform::keyEdge(platform::Key::F1)) chooseSkin(SkinGrunge);
    if (platform::keyEdge(platform::Key::F2)) chooseSkin(SkinCarbon);

    const int mx = mouseState.x;
    const int my = mouseState.y;
    if (clickAvailable()) {
        for (int i = ButtonQuit; i <= ButtonHelp; ++i) {
            // A press on an already selected button is skipped without latching, so it stays
            // available to the steps that follow.
            if (buttons[i].selected || !insideButton(i, mx, my)) continue;
            // Latched before the page is shown, since the transitions block and the press must not
            // be used again afterwards.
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
    // Without the latch set just above, the press that muted would unmute again at once.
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
            // Picking a tune also ends mute, so the flag must drop along with the other tunes'
            // flags.
            buttons[ButtonMute].selected = false;
            buttons[i].selected = true;
            resetStatusScroller(tuneOfButton(i));
            startTune(tuneOfButton(i));
        }
    }
    // Marks the current mode again after RULES, HELP or QUIT cleared it, and after the menu's own
    // switch changed it, so a mode button can be lit together with RULES.
    if (buttonState.menuMode == MenuMode::Charts) buttons[ButtonCharts].selected = true;
    if (buttonState.menuMode == MenuMode::Articles) buttons[ButtonArticles].selected = true;
}

void drawButtons() {
    const SkinLayout& skin = currentSkinLayout();
    mouseState.pointerLook = PointerLook::Normal;
    for (int i = 1; i <= ButtonCount; ++i) {
        SideButton& b = buttonState.buttons[i];
        // Under an unlatched pointer the glow gains 10 - 3 = 7 per frame, up to 125. The blend
        // uses the value before the gain, so a new hover first shows on the next frame.
        if (b.hoverGlow > 0) b.hoverGlow = std::max(b.hoverGlow - 3, 0);
        if (b.selected) {
            drawBlend(skin.buttons[i], skin.buttonSelected.alpha, skin.buttonSelected);
            continue;
        }
        drawBlend(skin.buttons[i], b.hoverGlow, skin.buttonGlow);
        if (insideButton(i, mouseState.x, mouseState.y)) {
            mouseState.pointerLook = PointerLook::Hover;
            if (!mouseState.clickLatch) b.hoverGlow = std::min(b.hoverGlow + 10, 125);
        }
    }
}
