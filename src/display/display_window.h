// The single full-screen output: open, present, close, and the mouse state its messages collect.
//
// Start-up opens it once; the intro loop, the viewer loop and the page transitions present once per
// frame; shutdown closes it. Everything runs on the main thread.
#pragma once

#include "display/frame_buffer.h"
#include "display/pixel_convert.h"

#include <cstdint>

struct DisplayState {
    int width = 0;
    int height = 0;
    int active = 0; // nonzero while the program is the active one
    int mouseX = 0; // last pointer position in output pixels (unsigned 16-bit values)
    int mouseY = 0;
    int leftDown = 0; // 1 while the left button is held
    // A press and its release taken in the same pump: the button reads as held until the next
    // pump, so a click shorter than a frame (a tap, an instant click) is still seen once.
    int releaseAtNextPump = 0;
    int wheel = 0; // +1 / -1 per wheel message, never reset
    RowConverter converter = nullptr;
    RowSet unsent; // rows changed since the last frame shown: the window was inactive meanwhile
    // Tests and debug builds: every present compares the rows said to be unchanged with the last
    // frame shown, and counts those that did change (a region the drawing failed to report).
    bool checkChanges = false;
    int missedRows = 0;
    int firstMissedRow = -1;
};

extern DisplayState displayState;

// 1 on success, 0 when no usable output exists (the reason goes to stderr).
int displayOpen(const char* title, int width, int height);
// Runs pending messages, then converts and shows the frame when active. 1, or 0 when the surface
// could not be locked. Every row counts as changed.
int displayPresent(const uint32_t* frame);
// displayPresent for a frame of which only the rows in changed differ from the frame before: only
// they are converted and sent on (with those of frames not shown since). A frame with none changed
// sends nothing.
int displayPresentChanged(const uint32_t* frame, const RowSet& changed);
// displayPresent for a frame whose last drawing step is row by row: finish(row, y) runs on each row
// just before that row is converted, so the row is still in the cache when the converter reads it.
// Every row is finished, also when nothing is shown. Page transitions draw their combs this way.
using RowFinisher = void (*)(uint32_t* row, int y);
int displayPresentFinishing(uint32_t* frame, RowFinisher finish);
void displayClose();

int mouseX();
int mouseY();
int mouseLeft();
int mouseWheel();
