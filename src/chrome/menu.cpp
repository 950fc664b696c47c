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
#include <string_view>

namespace {

// Row k's label top, 1-based.
constexpr int rowTop(int k) { return MenuRowTop + MenuRowPitch * (k - 1); }

void drawMenuText(std::string_view text, int x, int y, int colour) {
    drawText(text, x, y, MenuBox.left, MenuBox.right, MenuBox.top, MenuBox.bottom, 1, colour);
}

constexpr int LeftRows = 5; // the right column's fifth row is the mode switch
static_assert(IssueMenuRows == LeftRows + 4);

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
    const int x = MenuColumnX[column];
    const int rows = column == 0 ? 5 : 4;
    for (int k = 1; k <= rows; ++k) {
        const MenuEntry& e = entry(menuRowPage(mode, column, k));
        if (e.enabled) drawMenuText(e.label, x, rowTop(k), 2);
    }
    if (column == 1)
        drawMenuText(mode == MenuMode::Charts ? IssueSwitchToArticles : IssueSwitchToCharts, MenuColumnX[1],
                     MenuModeSwitchLabelY, 1);
    constexpr int w = MenuHighlightWidth, h = MenuHighlightHeight;
    for (int k = 1; k <= 5; ++k) {
        // The highlight sits one row below the label's cell top.
        const int top = rowTop(k) + 1;
        const bool hovered = !mouseState.clickLatch && x < mouseState.x && mouseState.x < x + w &&
                             top < mouseState.y && mouseState.y < top + h;
        if (hovered) {
            blendRect(x, top, w, h, 125, 100, 100, 132);
            mouseState.pointerLook = PointerLook::Hover;
        } else {
            blendRect(x, top, w, h, 60, 100, 100, 100);
        }
    }
    for (int k = 1; k <= rows; ++k)
        if (entry(menuRowPage(mode, column, k)).selected) blendRect(x, rowTop(k), w, h, 90, 200, 100, 100);
}

} // namespace

int menuRowPage(MenuMode mode, int column, int row) {
    if (column == 1 && row == LeftRows) return 0;
    const int* rows = mode == MenuMode::Charts ? IssueChartsMenu : IssueArticlesMenu;
    return rows[column * LeftRows + row - 1];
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
            const int top = rowTop(k);
            if (!(top < my && my < top + MenuRowPitch && MenuHitLeft[column] < mx &&
                  mx < MenuHitRight[column]))
                continue;
            // The mode is read per row: a row never changes it, so this is the mode of the click.
            const int page = menuRowPage(buttonState.menuMode, column, k);
            if (entry(page).enabled && !entry(page).selected) openRowPage(page);
        }
    }
    const ScreenBox& modeSwitch = MenuModeSwitch;
    if (modeSwitch.left < mx && mx < modeSwitch.right && modeSwitch.top < my && my < modeSwitch.bottom) {
        buttonState.buttons[ButtonCharts].selected = false;
        buttonState.buttons[ButtonArticles].selected = false;
        buttonState.menuMode =
            buttonState.menuMode == MenuMode::Charts ? MenuMode::Articles : MenuMode::Charts;
    }
}

void drawMenu() {
    const std::string& title = issueContent.menuTitle;
    // Centred: half a glyph to the left per character.
    const int x = static_cast<int>(
        std::nearbyint(MenuTitleCentreX - GlyphWidth / 2.0 * static_cast<double>(title.size())));
    drawMenuText(title, x, MenuTitleY, 25);
    drawColumn(0);
    drawColumn(1);
    for (int row : MenuSeparatorRows)
        drawRule(row, MenuSeparatorX, MenuSeparatorWidth, 8);
}
