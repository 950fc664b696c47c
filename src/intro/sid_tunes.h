// The intro's twelve SID tunes: the embedded PSID files, the tune switch, the first tune, F1 to F12.
//
// Start-up calls initSidTunes. The intro calls startFirstSidTune once before its loop,
// pollSidTuneKeys once per frame (after taking the frame's start time, before drawing), and
// sidPlayer.stop() at the hand-over to the viewer.
#pragma once

#include <cstdint>

constexpr int SidTuneCount = 12;

struct SidTuneTable {
    const uint8_t* bytes[SidTuneCount + 1] = {}; // 1..12: the PSID files as embedded
    int32_t lengths[SidTuneCount + 1] = {};      // 1..12: their sizes, from the embedded extents
};

struct SidTuneState {
    SidTuneTable table;
    // The tune playing (1..12); 1 until the first tune is chosen. Each caller of selectSidTune
    // stores the tune number here itself.
    int32_t currentSidTune = 1;
};

extern SidTuneState sidTunes;

// Start-up (and test fixtures): fills the table from the embedded data; currentSidTune = 1.
void initSidTunes();

// Stops the SID player, then, for n in 1..12, starts tune n (its first song) and resumes output.
// Does not change currentSidTune.
void selectSidTune(int n);

// The first tune for a random value r in [0, 1): floor(r * 12) + 1, clamped to 1..12.
int firstSidTuneFor(double r);

// Seeds the random generator from the clock, picks the first tune, selects and stores it.
void startFirstSidTune();

// Tests F1..F12 in order for an edge (state exactly 0x8001); a key whose tune is not the current
// one selects and stores it. Every key is queried every time, so every edge is consumed.
void pollSidTuneKeys();
