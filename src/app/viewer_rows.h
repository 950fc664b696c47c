// Which rows of the viewer frame change: the viewer loop restores and redraws only those, and the
// display sends only those on.
//
// startViewer and every frame drawn whole (page transitions) call forgetViewerRows; the viewer loop
// calls planViewerRows after its input steps and before drawing, and presents the rows it gives.
#pragma once

#include "display/frame_buffer.h"

// The next plan redraws every row.
void forgetViewerRows();

// The rows this frame changes, from what the input steps left: everything when the picture moved as
// a whole (skin, page, scroll position, menu mode, selections, a click), else the rows of the parts
// that move (status line, analyzer, animated rules, glowing buttons, the menu under a moving pointer,
// the scroll thumb's glow, the pointer now and where it was).
const RowSet& planViewerRows();
