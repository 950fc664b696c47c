// The program: start-up, intro, viewer loop and shutdown.
#pragma once

// Runs the whole program and returns its exit status: 0 after the viewer ends, -1 when the display
// cannot be opened. Called by main and, on the headless platform, by whole-program tests.
int runQuillmere();

// Start-up steps before the display opens: every table the program needs, built from the data
// compiled into it. runQuillmere calls it first; tests that skip the display call it directly.
void buildProgramTables();
