// The program: start-up, intro, viewer loop and shutdown.
#pragma once

// Runs the whole program and returns its exit status: 0 after the viewer ends, -1 when the display
// cannot be opened. Called by main and, on the headless platform, by whole-program tests.
int runQuillmere();

// Start-up steps before the display opens: every table the program needs, built from the data
// compiled into it.
void buildProgramTables();

// The hand-over from the intro: XM tune 1 starts, the screen is cleared and both skin backgrounds
// are rendered.
void startViewer();

// Steps 6 to 12 of a viewer frame: background, buttons, menu, page rules and text, analyzer unless
// muted, status scroller. No input, no scrollbar, no pointer, no present. Every row is drawn, and
// the next viewer frame draws every row again. Handed to the page transitions, which redraw the
// viewer under their combs.
void drawViewerFrame();

// One pass of the viewer loop: input steps, drawing, present, mouse input, sleep, phase. The loop
// runs it; benchmarks run it to time a frame.
void runViewerFrame();

// The viewer loop, until Escape gives an edge, QUIT was clicked or a shutdown was requested.
void runViewerLoop();

// Shutdown after the viewer: the module player stopped and released, the display closed.
void shutDown();
