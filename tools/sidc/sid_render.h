// Renders intro tunes with libsidplayfp as the intro plays them, and measures what comes out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sidcheck {

constexpr int Rate = 44100;
constexpr int FrameSamples = 882; // one 50 Hz frame

// One frame of the SID registers as the driver left them.
struct RegisterFrame {
    std::array<uint8_t, 32> regs{};
    bool gate(int voice) const { return regs[static_cast<size_t>(voice * 7 + 4)] & 1; }
    uint16_t frequency(int voice) const {
        return static_cast<uint16_t>(regs[static_cast<size_t>(voice * 7)] |
                                     (regs[static_cast<size_t>(voice * 7 + 1)] << 8));
    }
    uint8_t control(int voice) const { return regs[static_cast<size_t>(voice * 7 + 4)]; }
};

struct Render {
    std::vector<int16_t> samples;
    std::vector<RegisterFrame> frames;
};

// Song is 1-based. PAL, 6581, 44.1 kHz mono, interpolating resampler; voiceMask bit v set plays
// voice v. Empty on failure.
Render renderSong(const uint8_t* file, size_t length, unsigned song, int frames, unsigned voiceMask = 7);

// Register snapshots every `every` samples over `samples` samples of song (1-based). The library
// runs the machine in slices of a few thousand cycles, so a snapshot shows the registers as of the
// last slice, not of the play call before it: per-frame checks need snapshots several times a frame.
// `every` must not be small: the library corrupts its heap when asked for fewer than about 180
// samples at a time.
std::vector<RegisterFrame> registerSnapshots(const uint8_t* file, size_t length, unsigned song,
                                             size_t samples, size_t every);

struct Measures {
    double firstSoundSeconds = -1; // first sample above the silence threshold
    double longestSilenceSeconds = 0;
    int peak = 0;              // largest absolute sample
    size_t clippedSamples = 0; // at full scale
    double rms = 0;
    int gatedFrames[3] = {0, 0, 0};
    int noteStarts[3] = {0, 0, 0};     // gate 0 -> 1
    int filteredFrames = 0;            // frames with any voice routed through the filter
    int silencedFrames[3] = {0, 0, 0}; // gated, routed to a filter with no mode: not heard
};

// Silence: a 20 ms window whose samples all lie within +-threshold of its mean.
Measures measure(const Render& r, int threshold = 64);

// What tells tunes apart: the key (share of each pitch class among the gated frames), and per
// voice the waveforms, the notes started per second and the mean pitch.
struct Fingerprint {
    double pitchClass[12] = {};
    double wave[3][4] = {}; // triangle, saw, pulse, noise shares of the voice's gated frames
    double onsetsPerSecond[3] = {};
    double meanNote[3] = {}; // semitones from A-4
};
Fingerprint fingerprint(const Render& r);

// How far apart two renders are in their most different aspect: 0 the same; at 1 a listener
// tells them apart (a key a fifth away, a voice on another waveform, twice the notes a second,
// a voice an octave away).
double difference(const Fingerprint& a, const Fingerprint& b);

} // namespace sidcheck
