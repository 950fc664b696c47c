// The viewer's animation clock: the phase the animated rules follow, advanced by measured frame time.
//
// The viewer loop and every page-transition frame call startViewerClockFrame at their top and
// advanceViewerClock at their end; the rule drawer reads viewerClock.viewerPhase.
#pragma once

// The phase grows by this much per second of measured frame time.
constexpr double ViewerPhasePerSecond = 250.0;

struct ViewerClock {
    double viewerPhase = 0.0; // never reset during a run
    double frameStart = 0.0;  // clock reading at the top of the current frame
};

extern ViewerClock viewerClock;

// Start-up and test fixtures: phase and frame start back to 0.
void initViewerClock();
// Takes the frame's start time.
void startViewerClockFrame();
// Adds the time since startViewerClockFrame, at ViewerPhasePerSecond.
void advanceViewerClock();
