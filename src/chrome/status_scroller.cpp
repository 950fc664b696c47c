// The one-pixel-per-frame status scroller over the analyzer.
#include "chrome/status_scroller.h"

#include "content/issue_content.h"
#include "display/screen_layout.h"
#include "display/skins.h"
#include "viewer/page_text.h"

#include <cmath>
#include <string_view>

// Shows a sliding window of the current tune's text, moved on by one pixel after each drawing. A
// character position and a pixel offset together hold the place, and the text wraps to its start.
StatusScroller statusScroller;

namespace {
constexpr int WindowCharacters = 58;
}

void initStatusScroller() { statusScroller = StatusScroller{}; }

void statusScrollerFrame() {
    StatusScroller& s = statusScroller;
    std::string_view text = issueContent.statusTexts[s.textIndex];
    std::string_view window;
    // Keeps substr from throwing on a position past the end; an empty text gives an empty window.
    if (s.characterPosition - 1 < static_cast<int>(text.size()))
        window = text.substr(static_cast<size_t>(s.characterPosition - 1), WindowCharacters);
    const int x = MenuBox.left - static_cast<int>(std::floor(s.pixelOffset));
    drawText(window, x, currentSkinLayout().statusRow, MenuBox.left, MenuBox.right, MenuBox.top,
             MenuBox.bottom, 2, 2);
    s.pixelOffset += 1.0;
    // Offset 9 is still drawn; 10 becomes offset 1 on the next character, so the motion stays
    // even.
    if (s.pixelOffset > 9.0) {
        s.characterPosition += 1;
        if (s.characterPosition > static_cast<int>(text.size())) s.characterPosition = 1;
        s.pixelOffset -= 9.0;
    }
}

void resetStatusScroller(int tune) {
    statusScroller.characterPosition = 1;
    statusScroller.textIndex = tune;
}
