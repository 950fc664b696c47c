// Pixel-smooth arrow scrolling, wheel and page keys, and the translucent draggable scrollbar thumb.
#include "viewer/scrolling.h"

#include "content/prepared_page.h"
#include "display/display_window.h"
#include "display/frame_buffer.h"
#include "display/screen_layout.h"
#include "display/skins.h"
#include "platform/platform.h"

#include <algorithm>
#include <cmath>

// Moves the one shared scrollState: held arrows shift it by pixels; the wheel, the page keys and
// the scrollbar move it by whole lines, held between 0 and maxTopLine. The thumb works both ways,
// from scrollTop to a row in scrollThumbTop and from the pointer to a line in updateScrollbarDrag.
// The limits come from preparedPage, so a page must be prepared before the steps run.
void initScrolling() { scrollState = ScrollState{}; }

void openPage(int page) {
    preparePage(page);
    ++scrollState.pagesOpened;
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

// Falling readings scroll down, four lines per unit: from 3.0 to 2.5 is two lines. A change under
// 0.25 floors to 0 and is not carried over, since wheelBefore moves on at each call.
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
    // A page of 20 lines has a maxTopLine of -13, hence the floor of 0.
    if (platform::keyEdge(platform::Key::End)) s.scrollTop = std::max(maxTop, 0);
    if (platform::keyEdge(platform::Key::Home)) s.scrollTop = 0;
}

void shortPageRule() { scrollState.subLineOffset = 5; }

int scrollThumbTop() {
    const int lines = preparedPage.lineCount;
    // Also keeps the division below from a zero divisor at exactly ViewLines lines.
    if (lines <= ViewLines) return ScrollThumbTop;
    return ScrollThumbTop + static_cast<int>(std::nearbyint(double(ScrollThumbTravel) / (lines - ViewLines) *
                                                            scrollState.scrollTop));
}

void drawScrollThumb() {
    if (preparedPage.lineCount <= ViewLines) return;
    const int y = scrollThumbTop();
    const SkinScrollbar& bar = currentSkinLayout().scrollbar;
    const SkinBlend& t = bar.thumb;
    const SkinBlend& g = bar.thumbGlow;
    blendRect(bar.thumbX, y, bar.thumbWidth, ScrollThumbHeight, t.alpha, t.red, t.green, t.blue);
    blendRect(bar.thumbX, y, bar.thumbWidth, ScrollThumbHeight, scrollState.thumbGlow, g.red, g.green,
              g.blue);
}

ThumbPointer updateScrollbarDrag(int x, int y, bool buttonDown) {
    ScrollState& s = scrollState;
    const SkinScrollbar& bar = currentSkinLayout().scrollbar;
    if (!buttonDown) s.dragging = false;
    // Once begun, a drag goes on while the button is down, even with the pointer off the track.
    const bool over =
        (bar.trackLeft < x && x < bar.trackRight && ScrollTrackTop < y && y < ScrollTrackBottom) ||
        s.dragging;
    if (!over) {
        if (s.thumbGlow > 0) s.thumbGlow -= 5;
        return ThumbPointer::Away;
    }
    if (buttonDown) {
        s.dragging = true;
        // One step of the track per top line the page can show.
        const int topLines = maxTopLine() + 1;
        int top =
            static_cast<int>(std::nearbyint((y - ScrollTrackTop) * topLines / double(ScrollTrackTravel)));
        top = std::max(top, 0);
        // On a page of 100 lines, a pointer ScrollTrackTravel below the track's top gives 68, cut
        // here to 67. The page needs at least ViewLines lines, or this limit is negative.
        s.scrollTop = std::min(top, maxTopLine());
    }
    if (s.thumbGlow < 125) s.thumbGlow += 5;
    return buttonDown || s.dragging ? ThumbPointer::Held : ThumbPointer::Over;
}
