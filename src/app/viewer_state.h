// State of the application core that other subsystems read or write.
#pragma once

// The viewer's animation clock: grows by 250 per second of measured frame time, after every viewer
// frame and every page-transition frame. Read by the animated rules.
extern double viewerPhase;
// Clock reading at the top of the current viewer (or transition) frame.
extern double viewerFrameStart;
// Set by the QUIT button; ends the viewer loop at its next test.
extern int quitRequested;

// Steps 6 to 12 of a viewer frame: background, buttons, menu, page rules and text, analyzer unless
// muted, status scroller. No input, no scrollbar, no pointer, no present. Used by page transitions.
void drawViewerFrame();

// True when Escape gave an edge: its 16-bit key state is exactly 0x8001 (the query consumes it).
bool escapeEdge();
