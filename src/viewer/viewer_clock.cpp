// The one ViewerClock and its frame-time steps.
#include "viewer/viewer_clock.h"

#include "platform/platform.h"

// Adds each frame's measured seconds, times ViewerPhasePerSecond, to one running phase: a frame of
// 0.02 s adds 5.
ViewerClock viewerClock;

void initViewerClock() { viewerClock = ViewerClock{}; }

void startViewerClockFrame() { viewerClock.frameStart = platform::clockSeconds(); }

void advanceViewerClock() {
    viewerClock.viewerPhase += (platform::clockSeconds() - viewerClock.frameStart) * ViewerPhasePerSecond;
}
