// The intro stage: release wait, opening static, the intro loop with its SID tune, and the hand-over.
//
// Start-up calls initIntro with the other tables and runIntro once the display is open and the
// system cursor hidden; the viewer starts when runIntro returns (unless a shutdown was requested).
#pragma once

// The intro's clocks; every intro movement and colour cycle follows them.
struct IntroTiming {
    double introFrameStart = 0.0; // clock at the start of the current intro frame
    double introFrameTicks = 0.0; // previous frame's duration in units of 1/250 s
    double introPhase = 0.0;      // grows by 50 per second of frame time, never reset
};

extern IntroTiming introTiming;

// Back to the start-of-run state: timing values, stars, big-font tables and scroller.
void initIntro();

// The whole intro. Returns when the hand-over is complete, or at once (with the SID tune stopped)
// when a shutdown is requested; runQuillmere then skips the viewer.
void runIntro();

// One pass of the intro loop: tune keys, bars, tables, stars, title, scroller, present, next
// background, sleep, clocks. runIntro runs it until Escape or the left button; benchmarks time it.
void introFrame();

// Frames of random coloured bands of h rows (10 coarse, 2 fine) for 0.5 s, presented one by one.
void staticTransition(int h);
