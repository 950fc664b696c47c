// Pixel-smooth arrow scrolling, wheel and page keys, and the translucent draggable scrollbar thumb.
#include "viewer/scrolling.h"

#include "content/prepared_page.h"
#include "display/display_window.h"
#include "display/frame_buffer.h"
#include "display/skin.h"
#include "platform/platform.h"

#include <algorithm>
#include <cmath>

void initScrolling() { scrollState = ScrollState{}; }

void openPage(int page) {
    preparePage(page);
    scrollState.scrollTop = 0;
    scrollState.subLineOffset = 0;
}

int maxTopLine() { return preparedPage.lineCount - ViewLines; }

void arrowStep() {
    const int maxTop = maxTopLine();
    const bool down = platform::keyHeld(platform::Key::Down);
    const bool up = platform::keyHeld(platform::Key::Up);
    ScrollState& s = scrollState;
    if (down && s.scrollTop < maxTop) {
        s.subLineOffset -= 6;
        if (s.subLineOffset <= 0) {
            s.scrollTop = std::min(s.scrollTop + 1, maxTop);
            s.subLineOffset += 12;
        }
    }
    if (up && s.scrollTop > 0) {
        s.subLineOffset += 6;
        if (s.subLineOffset >= 11) {
            s.scrollTop = std::max(s.scrollTop - 1, 0);
            s.subLineOffset -= 12;
        }
    }
}

void wheelStep() {
    ScrollState& s = scrollState;
    const int maxTop = maxTopLine();
    s.wheelBefore = s.wheelNow;
    s.wheelNow = mouseWheel();
    if (s.wheelNow < s.wheelBefore && s.scrollTop < maxTop)
        s.scrollTop =
            std::min(s.scrollTop + static_cast<int>(std::floor((s.wheelBefore - s.wheelNow) * 4.0)), maxTop);
    if (s.wheelNow > s.wheelBefore && s.scrollTop >= 1)
        s.scrollTop =
            std::max(s.scrollTop - static_cast<int>(std::floor((s.wheelNow - s.wheelBefore) * 4.0)), 0);
}

void pageKeyStep() {
    ScrollState& s = scrollState;
    const int maxTop = maxTopLine();
    if (platform::keyEdge(platform::Key::PageUp) && s.scrollTop > 0)
        s.scrollTop = std::max(s.scrollTop - ViewLines, 0);
    if (platform::keyEdge(platform::Key::PageDown) && s.scrollTop < maxTop)
        s.scrollTop = std::min(s.scrollTop + ViewLines, maxTop);
    if (platform::keyEdge(platform::Key::End)) s.scrollTop = std::max(maxTop, 0);
    if (platform::keyEdge(platform::Key::Home)) s.scrollTop = 0;
}

void shortPageRule() { scrollState.subLineOffset = 5; }

void drawScrollThumb() {
    const int lines = preparedPage.lineCount;
    if (lines <= ViewLines) return;
    const int pos = static_cast<int>(std::nearbyint(361.0 / (lines - ViewLines) * scrollState.scrollTop));
    const int y = 195 + pos;
    if (isGrunge()) {
        blendRect(779, y, 8, 19, 80, 100, 150, 250);
        blendRect(779, y, 8, 19, scrollState.thumbGlow, 100, 125, 200);
    } else {
        blendRect(783, y, 9, 19, 80, 50, 150, 250);
        blendRect(783, y, 9, 19, scrollState.thumbGlow, 100, 150, 250);
    }
}

ThumbPointer updateScrollbarDrag(int x, int y, bool buttonDown) {
    ScrollState& s = scrollState;
    const int xo = isGrunge() ? 0 : 5;
    if (!buttonDown) s.dragging = false;
    const bool over = (775 + xo < x && x < 791 + xo && 200 < y && y < 561) || s.dragging;
    if (!over) {
        if (s.thumbGlow > 0) s.thumbGlow -= 5;
        return ThumbPointer::Away;
    }
    if (buttonDown) {
        s.dragging = true;
        // One step of the track per top line the page can show.
        const int topLines = maxTopLine() + 1;
        int top = static_cast<int>(std::nearbyint((y - 200) * topLines / 352.0));
        top = std::max(top, 0);
        s.scrollTop = std::min(top, maxTopLine());
    }
    if (s.thumbGlow < 125) s.thumbGlow += 5;
    return buttonDown || s.dragging ? ThumbPointer::Held : ThumbPointer::Over;
}
