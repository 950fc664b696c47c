// Instrument synthesiser: turns a model name and its parameters into a sample (drums, bass, pads, ...).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace songc {

// key=value parameters of one instrument; numbers are read with defaults. Every number has a range
// (synth.cpp's Limits: rate 1000..48000 Hz, len 0.001..10 s, loop 0..4 s, voices 1..16, frequencies
// up to 24000 Hz, times 0.0001..10 s, amounts 0..4 and so on); outside it, or not finite, is an error.
struct Params {
    std::map<std::string, std::string> values;

    double num(const std::string& key, double fallback) const;
    // Throws std::runtime_error for a key no model knows or a number outside its range.
    void checkKeys() const;
    std::string str(const std::string& key, const std::string& fallback) const;
    bool has(const std::string& key) const { return values.count(key) != 0; }
};

struct SynthSample {
    std::vector<float> data; // -1..1, peak-normalised by the caller
    double rate = 44100;     // sample rate the data was made at
    double toneHz = 0;       // pitch of the data at that rate (0 for unpitched sounds)
    bool loop = false;       // forward loop over [loopStart, data.size())
    size_t loopStart = 0;
    double cost = 0; // work it took: frames, times harmonics for additive tones
};

// Work one instrument may take, so that a song's sounds are made in seconds whatever it asks for.
constexpr double MaxInstrumentCost = 32e6;

// The models: kick snare hat clap bass lead pad pluck fm sweep. Throws std::runtime_error on an
// unknown model or a bad parameter. `toneHz` in params is the pitch the sample is made at; `seed`
// makes noise sounds repeatable.
SynthSample synthesize(const std::string& model, const Params& params, uint32_t seed);

// Scales to the given peak and converts to 16 or 8 bits (8-bit values are stored in int16 as -128..127).
std::vector<int16_t> quantize(const std::vector<float>& data, double peak, int bits);

} // namespace songc
