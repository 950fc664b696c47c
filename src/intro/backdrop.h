// Behind the intro's lettering: the dark background, fourteen blue raster bars and a 300-star field.
//
// runIntro calls initStars once after the release wait; every intro frame draws the raster bars
// first, the stars after the big-font tables, and lays the background down after the present.
#pragma once

constexpr int StarSlots = 301; // stars 1..300; element 0 is unused

struct BackdropState {
    double starX[StarSlots] = {};
    double starY[StarSlots] = {};
    int starCount = 300;
};

extern BackdropState backdrop;

// Back to the start-of-run state: every star at (0, 0).
void initBackdrop();

// Every star a random start position: x in [0, 800), row in [22, 492).
void initStars();
// Draws every star and moves it by one frame (three depth layers drifting right, wrapping at 800).
void drawStars();
// The fourteen bars of the current introPhase.
void drawRasterBars();
// One bar of 32 whole rows from row top on, blue rising by step per row, then falling.
void drawRasterBar(int step, int top);
// Overwrites the whole screen with the background: row 0 black, a blue fade on rows 1..50, black below.
void layIntroBackground();
