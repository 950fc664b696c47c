// Moving the page view: held arrows, wheel, page keys, the short-page rule and the scrollbar.
//
// The viewer loop calls arrowStep and wheelStep first in each frame, drawScrollThumb and
// updateScrollbarDrag (pages longer than ShortPageLines) or shortPageRule after the page drawing,
// and pageKeyStep after the mouse input step that follows the present. Whoever shows a new page
// calls openPage.
#pragma once

#include "viewer/page_text.h"
#include "viewer/scroll_state.h"

// The view shows this many line slots: the last top line is lineCount - ViewLines, and a page key
// moves the view by as many lines.
constexpr int ViewLines = PageSlotsShown;
// Pages of at most this many lines have no scrollbar; they get the short-page rule instead.
constexpr int ShortPageLines = 32;

// Start-up and test fixtures: the wheel readings at 0, the view at the top, no drag, no glow.
void initScrolling();

// Prepares page 1 .. IssuePageCount (preparePage) and puts the view at its top: scrollTop and subLineOffset
// 0.
void openPage(int page);

// The largest top line of the prepared page (0 or negative for pages of ViewLines lines or fewer).
int maxTopLine();

void arrowStep();
void wheelStep();
void pageKeyStep();
void shortPageRule();
void drawScrollThumb();
// The scroll thumb's top row for the current scroll position; it is 20 rows tall.
int scrollThumbTop();

// What the scrollbar asks of the pointer: nothing (away from it), the hover look (over the track),
// or the normal look (the thumb held).
enum class ThumbPointer { Away, Over, Held };
// The thumb's drag and glow for a mouse at (x, y), clamped as the controls see it.
ThumbPointer updateScrollbarDrag(int x, int y, bool buttonDown);
