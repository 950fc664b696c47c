// Moving the page view: held arrows, wheel, page keys, the short-page rule and the scrollbar.
//
// The viewer loop calls arrowStep and wheelStep first in each frame, drawScrollThumb and
// updateScrollbarDrag (pages of more than 32 lines) or shortPageRule after the page drawing, and the
// mouse input step calls pageKeyStep after present.
#pragma once

#include "viewer/scroll_state.h"

// Start-up: the wheel readings start at 0; the rest of the state starts as a fresh page leaves it.
void initScrolling();

// The largest top line of the prepared page (0 or negative for pages of 33 lines or fewer).
int maxTopLine();

void arrowStep();
void wheelStep();
void pageKeyStep();
void shortPageRule();
void drawScrollThumb();
void updateScrollbarDrag();
