// The rows a viewer frame changes, told apart from those it would draw exactly as last time.
#include "app/viewer_rows.h"

#include "chrome/analyzer.h"
#include "chrome/buttons.h"
#include "chrome/menu.h"
#include "chrome/mouse.h"
#include "content/issue_content.h"
#include "content/prepared_page.h"
#include "display/screen_layout.h"
#include "display/skin.h"
#include "display/skins.h"
#include "viewer/page_text.h"
#include "viewer/scrolling.h"

namespace {

// What moves the picture as a whole when it changes.
struct WholeKey {
    const SkinLayout* skin = nullptr;
    int pagesOpened = 0;
    int lineCount = 0;
    int scrollTop = 0;
    int subLineOffset = 0;
    int menuMode = 0;
    bool clickLatch = false;
    bool buttonSelected[ButtonCount + 1] = {};
    bool entrySelected[MenuEntryCount + 1] = {};
    bool entryEnabled[MenuEntryCount + 1] = {};

    bool operator==(const WholeKey&) const = default;
};

WholeKey wholeKey() {
    WholeKey k;
    k.skin = &currentSkinLayout();
    k.pagesOpened = scrollState.pagesOpened;
    k.lineCount = preparedPage.lineCount;
    k.scrollTop = scrollState.scrollTop;
    k.subLineOffset = scrollState.subLineOffset;
    k.menuMode = static_cast<int>(buttonState.menuMode);
    k.clickLatch = mouseState.clickLatch;
    for (int i = 1; i <= ButtonCount; ++i)
        k.buttonSelected[i] = buttonState.buttons[i].selected;
    for (int i = 1; i <= MenuEntryCount; ++i) {
        k.entrySelected[i] = issueContent.menuEntries[i].selected;
        k.entryEnabled[i] = issueContent.menuEntries[i].enabled;
    }
    return k;
}

struct ViewerRows {
    bool primed = false; // false: the next plan redraws everything
    WholeKey key;
    int pointerX = 0;
    int pointerY = 0;
    int thumbGlow = 0;
    RowSet rows;
};
ViewerRows viewerRows;

bool insideMenuBox(int x, int y) {
    return MenuBox.left <= x && x <= MenuBox.right && MenuBox.top <= y && y <= MenuBox.bottom;
}

// The rows of button i's rectangle on the current skin.
void addButtonRows(int i, RowSet& rows) {
    const SkinRect& r = currentSkinLayout().buttons[i];
    rows.add(r.y, r.y + r.height);
}

} // namespace

void forgetViewerRows() { viewerRows.primed = false; }

const RowSet& planViewerRows() {
    ViewerRows& v = viewerRows;
    RowSet& rows = v.rows;
    const WholeKey key = wholeKey();
    const int mx = mouseState.x, my = mouseState.y;
    const bool whole = !v.primed || !(key == v.key);
    v.primed = true;
    v.key = key;
    if (whole) {
        rows.addAll();
    } else {
        rows.clear();
        const SkinLayout& skin = currentSkinLayout();
        rows.add(skin.statusRow, std::min(skin.statusRow + PageLineHeight - 1, MenuBox.bottom));
        if (!muteSelected())
            rows.add(BarCap + skin.analyzer.rowOffset, BarBaseline + skin.analyzer.rowOffset);
        for (int centre : MenuSeparatorRows)
            rows.add(centre - 1, centre + 1);
        addAnimatedRuleRows(scrollState.scrollTop, rows);
        // A glow fades while it is above 0 and rises while the pointer is over its button.
        for (int i = 1; i <= ButtonCount; ++i)
            if (buttonState.buttons[i].hoverGlow > 0 || insideButton(i, mx, my)) addButtonRows(i, rows);
        // The row highlights follow the pointer over the menu.
        if ((mx != v.pointerX || my != v.pointerY) &&
            (insideMenuBox(mx, my) || insideMenuBox(v.pointerX, v.pointerY)))
            rows.add(MenuBox.top, MenuBox.bottom);
        if (preparedPage.lineCount > ShortPageLines && scrollState.thumbGlow != v.thumbGlow) {
            const int top = scrollThumbTop();
            rows.add(top, top + ScrollThumbHeight);
        }
        // The pointer's look may change with anything under it: its rows are always drawn.
        rows.add(v.pointerY, v.pointerY + 10);
    }
    rows.add(my, my + 10);
    v.pointerX = mx;
    v.pointerY = my;
    v.thumbGlow = scrollState.thumbGlow;
    return rows;
}
