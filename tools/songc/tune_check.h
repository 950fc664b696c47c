// Renders an XM module with libxmp and measures it: loudness, peaks, silences, channel use, note range.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace songc {

struct TuneReport {
    bool loaded = false;
    std::string error;
    int channels = 0;
    int orders = 0, patterns = 0, instruments = 0;
    int speed = 0, bpm = 0;
    double seconds = 0;               // until the song first loops
    double rmsDb = -200;              // whole tune, both channels, dBFS
    int peak = 0;                     // largest absolute sample value
    long clipped = 0;                 // samples at full scale
    double longestSilence = 0;        // seconds below -60 dBFS in 50 ms windows
    std::vector<bool> channelSounded; // a channel played a note at non-zero volume somewhere
    double analyzerRowShare = 0;      // share of played rows with a note in 46..83 on some channel
    double stereoCorrelation = 1;     // of the left and right samples over the tune: 1 is mono
    std::vector<double> orderRmsDb;   // per order position, in play order
    std::vector<int> orderPeak;       // largest sample per order position
};

// Loudness (dBFS) of one channel alone over the whole tune, the others muted; for balancing.
double soloRmsDb(const std::vector<uint8_t>& bytes, int channel);

// The rows in play order until the song loops: order, row, then each channel's note (file numbering,
// 0 none, 97 key-off).
std::vector<std::vector<int>> heardRows(const std::vector<uint8_t>& bytes);

// Plays the module once through (to its first loop) at 44,100 Hz stereo.
TuneReport checkTune(const std::vector<uint8_t>& bytes);

} // namespace songc
