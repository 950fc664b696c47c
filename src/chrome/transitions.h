// The blind that closes over the page panel and opens on the new page, 75 frames each.
//
// Called by the button and menu steps around preparePage; both block until their last frame.
#pragma once

// Draws one whole viewer frame without input, scrollbar, pointer or present.
using FrameDrawer = void (*)();

// Start-up: the drawer every transition step redraws the viewer with before its comb goes on.
void initTransitions(FrameDrawer drawFrame);

void closingTransition();
void openingTransition();
