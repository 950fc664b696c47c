// The instrument synthesiser: seamless loops, pitch bookkeeping, repeatability and sample conversion.
#include "song.h"
#include "synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Values stay text, as a song file would give them, so numbers are passed as strings such as
// "440". The const key in the pair type is that of map elements, which lets the list be assigned
// as it is.
songc::Params params(std::initializer_list<std::pair<const std::string, std::string>> kv) {
    songc::Params p;
    p.values = kv;
    return p;
}

// Largest step between neighbouring samples inside the loop, and the step across the loop seam.
void loopSteps(const songc::SynthSample& s, double* inside, double* seam) {
    *inside = 0;
    // Starting one past loopStart leaves out the step from the attack into the loop, which
    // playback takes once. loopStart must be below the data size, or the seam would read past the
    // end; the caller asserts this first.
    for (size_t i = s.loopStart + 1; i < s.data.size(); ++i)
        *inside = std::max(*inside, double(std::fabs(s.data[i] - s.data[i - 1])));
    *seam = std::fabs(s.data[s.loopStart] - s.data.back());
}

TEST(Synth, SustainedSoundsLoopWithoutAClick) {
    // Detuned voices, a sub-oscillator and added octave or fifth layers have periods of their own,
    // so a loop that fits one layer need not fit the others. The seam test covers their sum.
    struct Case {
        const char* model;
        songc::Params p;
    } cases[] = {
        {"lead", params({{"wave", "square"}, {"toneHz", "440"}})},
        {"lead", params({{"wave", "saw"}, {"detune", "20"}, {"voices", "3"}, {"loop", "0.5"}})},
        {"bass",
         params({{"wave", "saw"}, {"cutmul", "3"}, {"fenv", "2000"}, {"sub", "0.6"}, {"toneHz", "55"}})},
        {"pad", params({{"cutoff", "1800"}, {"octave", "0.3"}, {"fifth", "0.2"}})},
    };
    for (const Case& c : cases) {
        songc::SynthSample s = songc::synthesize(c.model, c.p, 7);
        ASSERT_TRUE(s.loop) << c.model;
        ASSERT_LT(s.loopStart, s.data.size());
        double inside, seam;
        loopSteps(s, &inside, &seam);
        // The sample after the loop end is the loop start: the jump there is no bigger than any
        // step the waveform takes by itself.
        EXPECT_LE(seam, inside * 1.01 + 1e-6) << c.model;
    }
}

TEST(Synth, ToneIsWholeCyclesOfTheLoop) {
    songc::SynthSample s = songc::synthesize("lead", params({{"wave", "sine"}, {"toneHz", "440"}}), 1);
    // toneHz is the pitch the sample really has, not the 440 asked for: fitting whole cycles into
    // whole frames moves it slightly. Tuning has to start from this value, or the rounding would
    // be heard as a detune.
    double cycles = s.toneHz * double(s.data.size() - s.loopStart) / s.rate;
    EXPECT_NEAR(cycles, std::round(cycles), 1e-9);
    EXPECT_NEAR(s.toneHz, 440, 440 * 0.01) << "within a period's rounding of the asked pitch";
    // Count upward zero crossings over the loop: one per cycle.
    int crossings = 0;
    size_t n = s.data.size() - s.loopStart;
    for (size_t i = 0; i < n; ++i) {
        // The modulo pairs the last sample with the loop start, so a crossing on the seam is
        // counted too. With a < 0 and b >= 0, a sample of exactly zero counts once and not twice.
        float a = s.data[s.loopStart + i], b = s.data[s.loopStart + (i + 1) % n];
        if (a < 0 && b >= 0) ++crossings;
    }
    EXPECT_EQ(crossings, int(std::lround(cycles)));
}

TEST(Synth, OneShotsAreRepeatableAndEndInSilence) {
    for (const char* model : {"kick", "snare", "hat", "clap", "pluck", "fm", "sweep"}) {
        songc::SynthSample a = songc::synthesize(model, songc::Params{}, 3);
        songc::SynthSample b = songc::synthesize(model, songc::Params{}, 3);
        ASSERT_FALSE(a.data.empty()) << model;
        EXPECT_EQ(a.data, b.data) << model << " must not depend on anything but its seed";
        EXPECT_FALSE(a.loop) << model;
        EXPECT_NEAR(a.data.back(), 0.0f, 1e-3) << model << " ends with a fade, not a click";
        float peak = 0;
        for (float v : a.data)
            peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.01f) << model << " makes a sound";
    }
    // The snare must change with its seed; otherwise the equality above would also hold for a
    // model that ignores it.
    EXPECT_NE(songc::synthesize("snare", songc::Params{}, 1).data,
              songc::synthesize("snare", songc::Params{}, 2).data);
}

TEST(Synth, UnknownModelsAndWavesAreErrors) {
    EXPECT_THROW(songc::synthesize("theremin", songc::Params{}, 1), std::runtime_error);
    EXPECT_THROW(songc::synthesize("lead", params({{"wave", "wobble"}}), 1), std::runtime_error);
    EXPECT_THROW(songc::synthesize("pad", params({{"voices", "40"}}), 1), std::runtime_error);
}

TEST(Synth, QuantizeScalesToThePeakInEitherWidth) {
    std::vector<float> data = {0.0f, 0.5f, -0.25f, 0.1f};
    std::vector<int16_t> wide = songc::quantize(data, 1.0, 16);
    // The peak, 0.5, is scaled to the given level of full scale, here 32767. -0.25 is half the
    // peak, -16383.5, and rounds away from zero to -16384. In 8 bits at level 0.5 the peak becomes
    // 63.5, stored as 64. All-zero data has no peak to divide by and must stay zero.
    EXPECT_EQ(wide[1], 32767);
    EXPECT_EQ(wide[2], -16384);
    std::vector<int16_t> narrow = songc::quantize(data, 0.5, 8);
    EXPECT_EQ(narrow[1], 64);
    EXPECT_EQ(narrow[2], -32);
    EXPECT_EQ(songc::quantize({0.0f, 0.0f}, 1.0, 16), (std::vector<int16_t>{0, 0})) << "silence stays silent";
}

// Relative note and finetune: written c4 at shift 0 must sound 261.63 Hz, whatever the sample holds.
TEST(Synth, TuningMapsTheSampleOntoConcertPitch) {
    struct Case {
        double rate, toneHz, shift;
    } cases[] = {{8363, 261.6255653, 0},
                 {16726, 261.6255653, 0},
                 {44100, 441, -24},
                 {22050, 100, 7},
                 {11025, 523.25, 12}};
    for (const Case& c : cases) {
        int8_t rel, ft;
        songc::tuneSample(c.rate, c.toneHz, c.shift, &rel, &ft);
        // Linear-frequency XM: written c4 plays the data at 8363 Hz x 2^((rel + ft / 128) / 12).
        double playRate = 8363 * std::pow(2.0, (rel + ft / 128.0) / 12);
        // Playing the data faster or slower than its own rate scales its tone by the same factor.
        // At 44100 Hz with a 441 Hz tone and shift -24, the tuning comes to about -4.26 semitones.
        double heard = c.toneHz * playRate / c.rate;
        double wanted = 261.6255653 * std::pow(2.0, c.shift / 12);
        EXPECT_NEAR(1200 * std::log2(heard / wanted), 0, 0.5) << "cents off at rate " << c.rate;
    }
    int8_t rel, ft;
    // 16726 is twice 8363, exactly one octave. This pins the split as well as the pitch: 13 with a
    // finetune of -128 would sound the same.
    songc::tuneSample(16726, 261.6255653, 0, &rel, &ft);
    EXPECT_EQ(rel, 12);
    EXPECT_EQ(ft, 0);
}

} // namespace
