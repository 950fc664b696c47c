// Menu rows: hit tests with the click latch, the overlapping mode switch, highlights and separators.
#include "chrome/menu.h"

#include "chrome/buttons.h"
#include "chrome/mouse_state.h"
#include "chrome/transitions.h"
#include "content/issue_content.h"
#include "display/frame_buffer.h"
#include "display/screen_layout.h"
#include "viewer/page_text.h"
#include "viewer/scrolling.h"

#include <cmath>

namespace {

constexpr int ColumnX[2] = {148, 402};
constexpr int HitLeft[2] = {146, 400};
constexpr int HitRight[2] = {391, 645};

constexpr int ChartsPages[2][5] = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 0}};
constexpr int ArticlesPages[2][5] = {{11, 13, 14, 15, 16}, {17, 18, 19, 20, 0}};

MenuEntry& entry(int page) { return issueContent.menuEntries[page]; }

void openRowPage(int page) {
    clearMenuSelection();
    entry(page).selected = true;
    buttonState.buttons[ButtonRules].selected = false;
    buttonState.buttons[ButtonHelp].selected = false;
    closingTransition();
    openPage(page);
    openingTransition();
}

// Labels, then the five row highlights, then the selection marks of one column.
void drawColumn(int column) {
    const MenuMode mode = buttonState.menuMode;
    const int x = ColumnX[column];
    const int rows = column == 0 ? 5 : 4;
    for (int k = 1; k <= rows; ++k) {
        const MenuEntry& e = entry(menuRowPage(mode, column, k));
        if (e.enabled)
            drawText(e.label, x, 60 + 12 * (k - 1), MenuBox.left, MenuBox.right, MenuBox.top, MenuBox.bottom,
                     1, 2);
    }
    if (column == 1)
        drawText(mode == MenuMode::Charts ? "> Articles Menu" : "> Charts Menu", 402, 108, MenuBox.left,
                 MenuBox.right, MenuBox.top, MenuBox.bottom, 1, 1);
    for (int k = 1; k <= 5; ++k) {
        const int top = 61 + 12 * (k - 1);
        const bool hovered = !mouseState.clickLatch && x < mouseState.x && mouseState.x < x + 245 &&
                             top < mouseState.y && mouseState.y < top + 10;
        if (hovered) {
            blendRect(x, top, 245, 10, 125, 100, 100, 132);
            mouseState.pointerLook = PointerLook::Hover;
        } else {
            blendRect(x, top, 245, 10, 60, 100, 100, 100);
        }
    }
    for (int k = 1; k <= rows; ++k)
        if (entry(menuRowPage(mode, column, k)).selected)
            blendRect(x, 60 + 12 * (k - 1), 245, 10, 90, 200, 100, 100);
}

} // namespace

int menuRowPage(MenuMode mode, int column, int row) {
    return mode == MenuMode::Charts ? ChartsPages[column][row - 1] : ArticlesPages[column][row - 1];
}

void clearMenuSelection() {
    for (int k = 1; k <= MenuEntryCount; ++k)
        issueContent.menuEntries[k].selected = false;
}

void menuStep() {
    if (!mouseState.buttonDown || mouseState.clickLatch) return;
    mouseState.clickLatch = true;
    const int mx = mouseState.x;
    const int my = mouseState.y;
    for (int column = 0; column < 2; ++column) {
        const int rows = column == 0 ? 5 : 4;
        for (int k = 1; k <= rows; ++k) {
            const int top = 60 + 12 * (k - 1);
            if (!(top < my && my < top + 12 && HitLeft[column] < mx && mx < HitRight[column])) continue;
            // The mode is read per row: a row never changes it, so this is the mode of the click.
            const int page = menuRowPage(buttonState.menuMode, column, k);
            if (entry(page).enabled && !entry(page).selected) openRowPage(page);
        }
    }
    if (400 < mx && mx < 645 && 104 < my && my < 120) {
        buttonState.buttons[ButtonCharts].selected = false;
        buttonState.buttons[ButtonArticles].selected = false;
        buttonState.menuMode =
            buttonState.menuMode == MenuMode::Charts ? MenuMode::Articles : MenuMode::Charts;
    }
}

void drawMenu() {
    const std::string& title = issueContent.menuTitle;
    const int x = static_cast<int>(std::nearbyint(404.0 - 4.5 * static_cast<double>(title.size())));
    drawText(title, x, 42, MenuBox.left, MenuBox.right, MenuBox.top, MenuBox.bottom, 1, 25);
    drawColumn(0);
    drawColumn(1);
    drawRule(57, 144, 507, 8);
    drawRule(122, 144, 507, 8);
}
