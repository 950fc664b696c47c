// Library renders of intro tunes, frame by frame with the registers, and their measures.
#include "sid_render.h"

#include "intro/sid_emulation.h"

#include <sidplayfp/SidConfig.h>
#include <sidplayfp/SidInfo.h>
#include <sidplayfp/SidTune.h>
#include <sidplayfp/builders/residfp.h>
#include <sidplayfp/sidplayfp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sidcheck {

namespace {

// Plays chunks of `every` samples into out (when given), calling snap after each.
template <class Snap>
bool play(const uint8_t* file, size_t length, unsigned song, unsigned voiceMask, size_t samples, size_t every,
          int16_t* out, Snap snap) {
    // Each call builds a new machine, so no register or filter state carries over from one render
    // to the next.
    sidplayfp machine;
    ReSIDfpBuilder sids("sidcheck");
    // The builder must have its chips before configure puts it into the config that the machine
    // takes up.
    sids.create(sidemu::SidCount);
    SidConfig config = machine.config();
    sidemu::configure(config, &sids);
    if (!machine.config(config)) return false;
    SidTune tune(file, static_cast<uint_least32_t>(length));
    if (!tune.getStatus()) return false;
    // The song is chosen before load, which sets the machine up for the song selected at that
    // moment.
    tune.selectSong(song);
    if (!machine.load(&tune)) return false;
    // The library's header calls the flag "enable", but a true value mutes the voice.
    for (unsigned v = 0; v < 3; ++v)
        machine.mute(0, v, ((voiceMask >> v) & 1) == 0);
    std::vector<int16_t> scratch(every);
    // Only whole chunks are played: 1000 samples in steps of 300 give three snapshots, and the
    // last 100 samples are left unplayed.
    for (size_t at = 0; at + every <= samples; at += every) {
        int16_t* into = out ? out + at : scratch.data();
        if (machine.play(into, static_cast<uint_least32_t>(every)) != every) return false;
        RegisterFrame f;
        machine.getSidStatus(0, f.regs.data());
        snap(f);
    }
    return true;
}

} // namespace

Render renderSong(const uint8_t* file, size_t length, unsigned song, int frames, unsigned voiceMask) {
    Render out;
    // Sized once, up front, because play writes through a raw pointer into it. One chunk is one
    // frame, so frames[i] belongs to the 882 samples from i * 882. The frame count must not be
    // negative.
    out.samples.resize(static_cast<size_t>(frames) * FrameSamples);
    out.frames.reserve(static_cast<size_t>(frames));
    if (!play(file, length, song, voiceMask, out.samples.size(), FrameSamples, out.samples.data(),
              [&](const RegisterFrame& f) { out.frames.push_back(f); }))
        return Render{};
    return out;
}

std::vector<RegisterFrame> registerSnapshots(const uint8_t* file, size_t length, unsigned song,
                                             size_t samples, size_t every) {
    std::vector<RegisterFrame> out;
    // Mask 7 leaves all three voices on, and the null buffer drops the sound. A step of 294
    // samples gives three snapshots a frame.
    if (!play(file, length, song, 7, samples, every, nullptr,
              [&](const RegisterFrame& f) { out.push_back(f); }))
        return {};
    return out;
}

Measures measure(const Render& r, int threshold) {
    Measures m;
    const size_t window = FrameSamples;
    size_t silentRun = 0, longest = 0;
    double sum = 0;
    for (size_t i = 0; i < r.samples.size(); ++i) {
        int s = r.samples[i];
        m.peak = std::max(m.peak, std::abs(s));
        if (s >= 32767 || s <= -32768) ++m.clippedSamples;
        sum += static_cast<double>(s) * s;
    }
    if (!r.samples.empty()) m.rms = std::sqrt(sum / static_cast<double>(r.samples.size()));
    // Windows do not overlap, and a last one that is not full is not judged.
    for (size_t w = 0; w + window <= r.samples.size(); w += window) {
        double mean = 0;
        for (size_t i = w; i < w + window; ++i)
            mean += r.samples[i];
        // Taking the mean away makes a steady offset count as silence, so only movement around it
        // is heard as sound.
        mean /= static_cast<double>(window);
        bool quiet = true;
        for (size_t i = w; i < w + window && quiet; ++i)
            quiet = std::abs(r.samples[i] - mean) <= threshold;
        if (quiet) {
            ++silentRun;
            longest = std::max(longest, silentRun);
        } else {
            silentRun = 0;
            // Still -1 means no sound yet, so only the first loud window sets it. The time is that
            // of the window's start: the sixth one starts at sample 4410, or 0.1 s.
            if (m.firstSoundSeconds < 0) m.firstSoundSeconds = static_cast<double>(w) / Rate;
        }
    }
    m.longestSilenceSeconds = static_cast<double>(longest * window) / Rate;
    // Starting at false counts a voice already gated in the first frame as a note start. A gate
    // that drops and returns between two snapshots is not seen.
    bool wasGated[3] = {false, false, false};
    for (const RegisterFrame& f : r.frames) {
        for (int v = 0; v < 3; ++v) {
            bool g = f.gate(v);
            if (g) ++m.gatedFrames[v];
            if (g && !wasGated[v]) ++m.noteStarts[v];
            // Bits 0 to 2 of register $17 route the voices into the filter, and bits 4 to 6 of $18
            // choose its outputs. With none chosen, a routed voice goes nowhere.
            if (g && (f.regs[0x17] >> v & 1) && (f.regs[0x18] & 0x70) == 0) ++m.silencedFrames[v];
            wasGated[v] = g;
        }
        if (f.regs[0x17] & 7) ++m.filteredFrames;
    }
    return m;
}

Fingerprint fingerprint(const Render& r) {
    Fingerprint fp;
    bool was[3] = {false, false, false};
    int gated[3] = {0, 0, 0};
    double pcTotal = 0;
    for (const RegisterFrame& f : r.frames) {
        for (int v = 0; v < 3; ++v) {
            const bool g = f.gate(v);
            if (g && !was[v]) fp.onsetsPerSecond[v] += 1;
            // Updated before the skip below, so frames without pitch still count for finding the
            // next onset.
            was[v] = g;
            if (!g || f.frequency(v) == 0) continue;
            // Undoes noteFrequency's scaling: a register of 7493 comes out close to 0, and 12 is
            // an octave up. The zero frequency skipped above would have no finite logarithm.
            const double note = 12.0 * std::log2(f.frequency(v) * 985248.0 / 16777216.0 / 440.0);
            ++gated[v];
            fp.meanNote[v] += note;
            // The waveform bits run from 0x10 to 0x80. Combined waveforms count under each of
            // their bits, so a voice's shares can add up to more than 1.
            for (int w = 0; w < 4; ++w)
                if (f.control(v) & (0x10 << w)) fp.wave[v][w] += 1;
            if (f.control(v) & 0x80) continue; // noise has no key
            // The remainder of a negative number is negative in C++, so 12 is added: -14 gives -2,
            // then 10. Class 0 is A.
            fp.pitchClass[(static_cast<int>(std::lround(note)) % 12 + 12) % 12] += 1;
            pcTotal += 1;
        }
    }
    // At least one second, which avoids dividing by zero and keeps a very short render from
    // showing huge rates.
    const double seconds = std::max(1.0, static_cast<double>(r.frames.size()) / 50.0);
    for (int v = 0; v < 3; ++v) {
        fp.onsetsPerSecond[v] /= seconds;
        if (gated[v]) fp.meanNote[v] /= gated[v];
        for (int w = 0; w < 4; ++w)
            fp.wave[v][w] /= std::max(1, gated[v]);
    }
    for (double& pc : fp.pitchClass)
        pc /= std::max(1.0, pcTotal);
    return fp;
}

double difference(const Fingerprint& a, const Fingerprint& b) {
    double ab = 0, aa = 0, bb = 0;
    for (int i = 0; i < 12; ++i) {
        ab += a.pitchClass[i] * b.pitchClass[i];
        aa += a.pitchClass[i] * a.pitchClass[i];
        bb += b.pitchClass[i] * b.pitchClass[i];
    }
    // The cosine compares the shape of the two keys. A render without pitched frames has no key;
    // it counts as wholly unlike, which also avoids a division by zero.
    const double keyCos = (aa == 0 || bb == 0) ? 0.0 : ab / std::sqrt(aa * bb);
    // A cosine of 0.75 gives 1. The aspects below can only raise d, so the result is the largest
    // of them, not a sum.
    double d = (1.0 - keyCos) * 4.0;
    for (int v = 0; v < 3; ++v) {
        for (int w = 0; w < 4; ++w)
            d = std::max(d, std::abs(a.wave[v][w] - b.wave[v][w]) * 1.5);
        // Compares rates by ratio, so doubling counts the same at any speed: 3.75 against 1.75 is
        // log2(4 / 2) = 1. The 0.25 keeps a voice without onsets finite.
        d = std::max(d, std::abs(std::log2((a.onsetsPerSecond[v] + 0.25) / (b.onsetsPerSecond[v] + 0.25))));
        d = std::max(d, std::abs(a.meanNote[v] - b.meanNote[v]) / 12.0);
    }
    return d;
}

} // namespace sidcheck
