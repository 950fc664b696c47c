// Instrument synthesiser: additive oscillators with spectral filtering for looped tones, time-domain
// models (noise, plucked string, FM) for one-shot sounds.
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace songc {

namespace {

// Makes instrument samples as floats and converts them to integers. synthesize checks all
// parameters first, then make picks the model function, which reads its settings through
// Params::num, where ranges are enforced and defaults filled in. Tones are summed from sines whose
// cycle counts fit the loop exactly; the other models run frame by frame and end in fadeTail.
// Noise and filter state is local to each call, so the same model, parameters and seed repeat the
// same sound. Levels are left as they fall until quantize scales them to a peak.
constexpr double Pi = 3.14159265358979323846;

// The range of every number an instrument line may give, whatever the model. Frequencies are in
// Hz, times in seconds, amounts are factors. Sizes are bounded by rate and len (or loop) below.
struct Limit {
    const char* key;
    // Both ends are inclusive.
    double lo, hi;
};
// A numeric parameter needs a row here before a model can read it: Params::num throws
// std::logic_error for a key that is missing from this table.
constexpr Limit Limits[] = {
    {"rate", 1000, 48000}, {"len", 0.001, 10},     {"loop", 0, 4},         {"toneHz", 1, 24000},
    {"width", 0, 1},       {"voices", 1, 16},      {"detune", 0, 1200},    {"cutoff", 0, 24000},
    {"cutmul", 0, 64},     {"res", 0.1, 20},       {"fenv", 0, 24000},     {"fdecay", 0.001, 2},
    {"sub", 0, 4},         {"octave", 0, 4},       {"fifth", 0, 4},        {"from", 10, 20000},
    {"to", 10, 20000},     {"pdecay", 0.0001, 10}, {"decay", 0.0001, 10},  {"click", 0, 4},
    {"drive", 0.1, 20},    {"tone", 1, 20000},     {"tdecay", 0.0001, 10}, {"body", 0, 4},
    {"lp", 10, 24000},     {"hp", 10, 24000},      {"snap", 0, 4},         {"metal", 0, 1},
    {"damp", 0, 1},        {"sustain", 0, 1},      {"bright", 0, 1},       {"ratio", 0, 64},
    {"index", 0, 64},      {"idecay", 0.0001, 10}, {"attack", 0.0001, 10}, {"ratio2", 0, 64},
    {"amp2", 0, 4},        {"decay2", 0.0001, 10}, {"shift", -48, 48},     {"peak", 0.01, 1},
    {"bits", 8, 16},       {"vol", 0, 64},         {"pan", 0, 255},        {"fadeout", 0, 4095},
};
// Keys that are not numbers: read by the song compiler or as words.
constexpr const char* WordKeys[] = {"wave", "shape", "of", "at", "base", "adsr", "vib", "autopan"};

// Returns null for a key without a numeric range, which checkKeys uses to tell words from numbers.
const Limit* limitOf(const std::string& key) {
    for (const Limit& l : Limits)
        if (key == l.key) return &l;
    return nullptr;
}

// Keeps error messages short when the input is not: a text of 50 characters becomes its first 40
// plus three dots.
std::string shortText(const std::string& text) {
    return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

std::string rangeText(const Limit& l) {
    std::ostringstream s;
    s << l.lo << ".." << l.hi;
    return s.str();
}

double parseNumber(const Limit& limit, const std::string& text) {
    double v = 0;
    try {
        size_t used = 0;
        v = std::stod(text, &used);
        // std::stod stops at the first character it cannot use, so "12abc" gives 12 with used at 2
        // of 5 characters. The throw lands in the handler below, as do stod's own errors, so every
        // bad number gets the same message.
        if (used != text.size()) throw std::invalid_argument(text);
    } catch (const std::exception&) {
        throw std::runtime_error(std::string("parameter ") + limit.key +
                                 " is not a number: " + shortText(text));
    }
    // NaN fails both comparisons, so it is refused with the infinities.
    if (!(v >= limit.lo && v <= limit.hi))
        throw std::runtime_error(std::string("parameter ") + limit.key + " must be " + rangeText(limit) +
                                 ": " + shortText(text));
    return v;
}

// Small deterministic generator so that noise is the same on every build.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state to -1 up to but not including 1; a state of 2147483648 gives 0.
        return (state / 4294967296.0) * 2.0 - 1.0;
    }
};

// RBJ biquad; recomputed only when a sweep asks for it.
struct Biquad {
    // The starting coefficients pass the input through unchanged. x1 to y2 hold the last two
    // inputs and outputs; set leaves them alone, so a sweep can retune the filter without
    // restarting the signal.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void set(const std::string& type, double hz, double q, double rate) {
        // Keeps the frequency under half the sample rate, whatever the parameter range allows: at
        // a rate of 22050 a request for 24000 becomes 10804.5.
        hz = std::clamp(hz, 10.0, rate * 0.49);
        double w = 2 * Pi * hz / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
        double n0, n1, n2;
        if (type == "hp") {
            n0 = (1 + c) / 2, n1 = -(1 + c), n2 = (1 + c) / 2;
        } else if (type == "bp") {
            n0 = alpha, n1 = 0, n2 = -alpha;
        } else {
            // Any type other than "hp" or "bp" gives a low-pass.
            n0 = (1 - c) / 2, n1 = 1 - c, n2 = (1 - c) / 2;
        }
        double a0 = 1 + alpha;
        // Dividing everything by a0 here saves run a division on each frame.
        b0 = n0 / a0, b1 = n1 / a0, b2 = n2 / a0, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
    }
    double run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value must be moved before the newer one is overwritten, so x2 is set before
        // x1 and y2 before y1.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// Harmonic amplitude of the named waveform (sine series, phase 0).
double harmonic(const std::string& wave, int k, double width) {
    if (wave == "sine") return k == 1 ? 1.0 : 0.0;
    if (wave == "saw") return 1.0 / k;
    if (wave == "square") return (k % 2) ? 1.0 / k : 0.0;
    // Odd harmonics only, with alternating sign: k = 1 gives 1, k = 3 gives -1/9 and k = 5 gives
    // 1/25.
    if (wave == "tri") return (k % 2) ? ((k / 2) % 2 ? -1.0 : 1.0) / (double(k) * k) : 0.0;
    // At width 0.5 the sine is practically zero for even k, which leaves the odd harmonics of a
    // square.
    if (wave == "pulse") return std::sin(Pi * k * width) / k;
    throw std::runtime_error("unknown wave " + wave);
}

// Magnitude of a resonant two-pole low-pass at frequency f.
double lowpassGain(double f, double cutoff, double q) {
    // A cutoff of 0 means no filter, not a closed one.
    if (cutoff <= 0) return 1.0;
    double r = f / cutoff;
    // At the cutoff itself r is 1 and the gain equals q; an octave above, with q 0.707, it is
    // about 0.24.
    return 1.0 / std::sqrt((1 - r * r) * (1 - r * r) + (r / q) * (r / q));
}

struct Voice {
    double cycles; // whole cycles per loop, so the loop is seamless
    double amp;
    // Radians for the first harmonic. Harmonic k uses k times this, which shifts the whole
    // waveform in time and keeps its shape.
    double phase;
};

// Looped tone: a bank of detuned voices of one waveform, filtered per harmonic. The attack part
// (length `settle` seconds) carries a decaying filter envelope; the loop that follows is static.
SynthSample tone(const Params& p, uint32_t seed, bool padLike) {
    SynthSample s;
    s.rate = p.num("rate", padLike ? 22050 : 44100);
    double target = p.num("toneHz", 261.6256);
    std::string wave = p.str("wave", "saw");
    double width = p.num("width", 0.5);
    int voices = int(p.num("voices", padLike ? 5 : 1));
    double spread = p.num("detune", padLike ? 14 : 0); // cents across the whole bank
    double cutoff = p.num("cutoff", 0);
    double q = p.num("res", 0.707);
    double fenv = p.num("fenv", 0);
    double fdecay = p.num("fdecay", 0.1);
    double sub = p.num("sub", 0);       // sine an octave down
    double octave = p.num("octave", 0); // extra voice an octave up
    double fifth = p.num("fifth", 0);   // extra voice a fifth up
    double loopSeconds = p.num("loop", padLike ? 1.5 : 0);
    double cutoffKeyed = cutoff; // cutoff relative to the tone when given as a multiple
    // cutmul overrides cutoff when both are given: 2 at a toneHz of 440 puts the cutoff at 880 Hz.
    if (p.has("cutmul")) cutoffKeyed = p.num("cutmul", 8) * target;
    harmonic(wave, 1, width); // an unknown wave is refused before any work
    if (!(target > 0) || target > s.rate / 4) throw std::runtime_error("tone too high for the sample rate");
    if (loopSeconds > 0 && s.rate * loopSeconds < 16) throw std::runtime_error("loop shorter than 16 frames");

    // One plain voice needs just a single cycle as its loop; anything with several pitches needs a
    // longer loop to fit whole cycles of each.
    bool single = voices == 1 && spread == 0 && octave == 0 && fifth == 0 && loopSeconds == 0;
    size_t loopLen;
    if (single) {
        // Rounding to whole frames moves the pitch: 44100 / 261.6256 is 168.56, so the loop is 169
        // frames and sounds at 260.95 Hz.
        loopLen = size_t(std::lround(s.rate / target));
    } else {
        loopLen = size_t(std::lround(s.rate * (loopSeconds > 0 ? loopSeconds : 1.0)));
    }
    double baseCycles = std::max(1.0, std::round(target * loopLen / s.rate));
    if (sub > 0 && std::fmod(baseCycles, 2.0) != 0) {
        // the sub octave needs whole cycles in the loop too
        loopLen *= 2;
        // Doubling frames and cycles together leaves the pitch as it was.
        baseCycles *= 2;
    }
    // Reports the pitch really made after rounding, not the one asked for, so tuning should be
    // derived from this value.
    s.toneHz = baseCycles * s.rate / loopLen;

    Noise noise(seed);
    std::vector<Voice> bank;
    for (int v = 0; v < voices; ++v) {
        // Spreads the voices evenly around the centre: 5 voices with detune 14 sit at -7, -3.5, 0,
        // 3.5 and 7 cents. A single voice is handled apart because voices - 1 would be a zero
        // divisor.
        double cents = voices == 1 ? 0 : spread * (double(v) / (voices - 1) - 0.5);
        double c = std::max(1.0, std::round(baseCycles * std::pow(2.0, cents / 1200.0)));
        // Rounding to whole cycles can put a detuned voice back on the base pitch. Such a voice is
        // moved one cycle down or up, depending on its half of the bank, and only the middle one
        // may stay.
        if (!single && voices > 1 && c == baseCycles && v != voices / 2) c += (v < voices / 2 ? -1 : 1);
        // Dividing by the square root of the count keeps the summed power of the bank steady as
        // voices are added. The phase is drawn from 0 to 2 Pi.
        bank.push_back({c, 1.0 / std::sqrt(double(voices)), (noise.next() + 1) * Pi});
    }
    if (octave > 0) bank.push_back({baseCycles * 2, octave, 0.3});
    // The fifth is rounded to whole cycles as well: 261 base cycles give 392 rather than 391.5.
    if (fifth > 0) bank.push_back({std::round(baseCycles * 1.5), fifth, 1.1});

    // After six time constants the filter envelope is down to about 0.25% of fenv, so it can be
    // dropped for the loop.
    size_t settleLen = fenv > 0 ? size_t(s.rate * fdecay * 6) : 0;
    // Rounds up to whole loops, so the loop begins at the same phase as frame 0: 26460 frames with
    // a loop of 169 become 157 loops, or 26533 frames.
    settleLen = (settleLen + loopLen - 1) / loopLen * loopLen;
    size_t total = settleLen + loopLen;
    // Additive synthesis costs one sine per harmonic of every voice for every frame.
    double harmonics = 0;
    for (const Voice& v : bank)
        harmonics += std::ceil(s.rate * 0.45 / (v.cycles * s.rate / loopLen));
    s.cost = harmonics * double(total);
    // Checked before the buffers are allocated or any sine is computed. A plain saw with a
    // 169-frame loop has 77 harmonics and costs about 13000.
    if (s.cost > MaxInstrumentCost)
        throw std::runtime_error("tone too costly to make (voices x harmonics x frames above " +
                                 std::to_string(static_cast<long long>(MaxInstrumentCost)) +
                                 "): use fewer voices, a shorter loop or a higher note");
    s.data.assign(total, 0.0f);
    // The cutoff is held for 32 frames, about 0.7 ms at 44100 Hz, so each harmonic's gain is
    // worked out once per block instead of once per frame.
    const size_t block = 32;
    std::vector<double> buffer(total, 0.0);
    for (size_t start = 0; start < total; start += block) {
        double t = double(start) / s.rate;
        double cut = cutoffKeyed;
        if (fenv > 0 && start < settleLen) cut = cutoffKeyed + fenv * std::exp(-t / fdecay);
        size_t end = std::min(total, start + block);
        for (const Voice& v : bank) {
            double f1 = v.cycles * s.rate / loopLen;
            // Harmonics stop at 0.45 of the sample rate, below the half where they would fold back
            // as false tones. The cost estimate above uses the same limit.
            for (int k = 1; k * f1 < s.rate * 0.45; ++k) {
                double a = harmonic(wave, k, width) * v.amp;
                if (a == 0) continue;
                // The cap of 8 matters for high res values, since the gain at the cutoff equals q
                // and res may go up to 20.
                a *= cut > 0 ? std::min(lowpassGain(k * f1, cut, q), 8.0) : 1.0;
                // k times a whole number of cycles per loopLen frames: frame i + loopLen repeats
                // frame i for each harmonic.
                double w = 2 * Pi * k * v.cycles / loopLen;
                for (size_t i = start; i < end; ++i)
                    buffer[i] += a * std::sin(w * double(i) + v.phase * k);
            }
        }
    }
    if (sub > 0) {
        // Whole, because baseCycles was made even above. The sub is added after the filtering and
        // so is not affected by the cutoff.
        double c = baseCycles / 2;
        for (size_t i = 0; i < total; ++i)
            buffer[i] += sub * std::sin(2 * Pi * c * double(i) / loopLen);
    }
    for (size_t i = 0; i < total; ++i)
        s.data[i] = float(buffer[i]);
    s.loop = true;
    // The loop is the last loopLen frames, which places its start at settleLen.
    s.loopStart = s.data.size() - loopLen;
    return s;
}

std::vector<float> envelopeDecay(size_t n, double rate, double attack, double decay) {
    std::vector<float> e(n);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / rate;
        // A linear rise multiplied by a decay that already runs from frame 0, so a slow attack
        // peaks below 1.
        double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
        e[i] = float(a * std::exp(-t / decay));
    }
    return e;
}

void fadeTail(std::vector<float>& d, double rate, double seconds) {
    // Works backwards from the end: the last frame becomes 0 and the gain rises towards the start
    // of the fade. Sounds shorter than the fade are faded over their full length, and empty data
    // skips the loop and its division.
    size_t n = std::min(d.size(), size_t(rate * seconds));
    for (size_t i = 0; i < n; ++i)
        d[d.size() - 1 - i] *= float(double(i) / n);
}

SynthSample kick(const Params& p, uint32_t seed) {
    SynthSample s;
    s.rate = p.num("rate", 44100);
    double f0 = p.num("from", 160), f1 = p.num("to", 48), pdecay = p.num("pdecay", 0.035);
    double decay = p.num("decay", 0.3), click = p.num("click", 0.4), drive = p.num("drive", 1.6);
    size_t n = size_t(s.rate * p.num("len", 0.5));
    Noise noise(seed);
    double phase = 0;
    s.data.resize(n);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / s.rate;
        // The pitch falls exponentially from f0 towards f1: with the defaults it is about 89 Hz
        // after one pdecay.
        double f = f1 + (f0 - f1) * std::exp(-t / pdecay);
        // Phase is summed frame by frame because the frequency changes; multiplying the current
        // frequency by t would give the wrong pitch during the drop.
        phase += 2 * Pi * f / s.rate;
        double y = std::sin(phase) * std::exp(-t / decay) + click * noise.next() * std::exp(-t / 0.003);
        // Dividing by tanh(drive) maps an input of 1 to 1 for any drive, so drive changes the
        // saturation more than the level.
        s.data[i] = float(std::tanh(drive * y) / std::tanh(drive));
    }
    fadeTail(s.data, s.rate, 0.02);
    return s;
}

SynthSample snare(const Params& p, uint32_t seed) {
    SynthSample s;
    s.rate = p.num("rate", 44100);
    double toneHz = p.num("tone", 185), tdecay = p.num("tdecay", 0.06), toneAmt = p.num("body", 0.6);
    double ndecay = p.num("decay", 0.16), lp = p.num("lp", 9000), hp = p.num("hp", 700);
    double snap = p.num("snap", 0.5);
    size_t n = size_t(s.rate * p.num("len", 0.4));
    Noise noise(seed);
    Biquad hi, lo;
    hi.set("hp", hp, 0.7, s.rate);
    lo.set("lp", lp, 0.7, s.rate);
    s.data.resize(n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / s.rate;
        // The body starts at 1.5 times its pitch and settles within a few hundredths of a second:
        // 277.5 Hz down to 185 Hz by default.
        double f = toneHz * (1 + 0.5 * std::exp(-t / 0.01));
        phase += 2 * Pi * f / s.rate;
        double body = toneAmt * (std::sin(phase) + 0.4 * std::sin(phase * 1.65)) * std::exp(-t / tdecay);
        // The two filters in series leave the noise between hp and lp. Its envelope adds a short
        // 12 ms snap to the longer decay.
        double nz = lo.run(hi.run(noise.next())) * (std::exp(-t / ndecay) + snap * std::exp(-t / 0.012));
        s.data[i] = float(std::tanh(1.3 * (body + nz)));
    }
    fadeTail(s.data, s.rate, 0.02);
    return s;
}

SynthSample hat(const Params& p, uint32_t seed) {
    SynthSample s;
    s.rate = p.num("rate", 44100);
    double decay = p.num("decay", 0.04), hp = p.num("hp", 7000), metal = p.num("metal", 0.5);
    // The default length follows the decay: 0.04 gives 0.26 s, and long decays stop at 1.2 s.
    size_t n = size_t(s.rate * p.num("len", std::min(1.2, decay * 6 + 0.02)));
    Noise noise(seed);
    Biquad h1, h2;
    h1.set("hp", hp, 0.7, s.rate);
    // The same high-pass again, for a steeper slope; each filter needs its own history, hence two
    // objects.
    h2.set("hp", hp, 0.7, s.rate);
    static const double Ratios[6] = {2.0, 3.0, 4.16, 5.43, 6.79, 8.21};
    // Here tone is in tens of Hz: 40 makes a base of 400 Hz, and the first ratio puts a square
    // wave at 800 Hz.
    double base = p.num("tone", 40) * 10;
    s.data.resize(n);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / s.rate;
        double sq = 0;
        for (double r : Ratios)
            sq += std::sin(2 * Pi * base * r * t) > 0 ? 1 : -1;
        // metal fades from pure noise at 0 to pure square waves at 1; the division by 6 keeps
        // their sum within -1..1.
        double x = (1 - metal) * noise.next() + metal * sq / 6.0;
        // The half-millisecond ramp starts the sound from zero.
        double env = std::exp(-t / decay) * std::min(1.0, t / 0.0005);
        s.data[i] = float(h2.run(h1.run(x)) * env);
    }
    fadeTail(s.data, s.rate, 0.01);
    return s;
}

SynthSample clap(const Params& p, uint32_t seed) {
    SynthSample s;
    s.rate = p.num("rate", 44100);
    double decay = p.num("decay", 0.12);
    size_t n = size_t(s.rate * p.num("len", 0.45));
    Noise noise(seed);
    Biquad band;
    band.set("bp", p.num("tone", 1200), 1.2, s.rate);
    s.data.resize(n);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / s.rate;
        double env = 0;
        // Three short bursts start at 0, 11 and 22 ms, and the long tail takes over at 33 ms. The
        // slots do not overlap, so one part shapes the envelope at a time.
        for (int b = 0; b < 3; ++b) {
            double tb = t - b * 0.011;
            if (tb >= 0 && tb < 0.011) env = std::max(env, std::exp(-tb / 0.003));
        }
        if (t >= 0.033) env = std::max(env, std::exp(-(t - 0.033) / decay));
        s.data[i] = float(band.run(noise.next()) * env);
    }
    fadeTail(s.data, s.rate, 0.02);
    return s;
}

// Plucked string: a noise burst circulating in a delay line with a damping filter.
SynthSample pluck(const Params& p, uint32_t seed) {
    SynthSample s;
    s.rate = p.num("rate", 44100);
    double target = p.num("toneHz", 261.6256);
    if (!(target > 0) || target > s.rate / 4) throw std::runtime_error("tone too high for the sample rate");
    double damping = p.num("damp", 0.5); // 0 bright .. 1 dull
    double sustain = p.num("sustain", 0.996);
    double bright = p.num("bright", 0.6);
    // The half frame is the delay counted for the damping filter: 168.56 frames at the default
    // pitch leave a line of 168, and the reported pitch is 44100 / 168.5, or 261.72 Hz.
    size_t period = size_t(std::max(2.0, std::floor(s.rate / target - 0.5)));
    s.toneHz = s.rate / (period + 0.5);
    size_t n = size_t(s.rate * p.num("len", 1.2));
    Noise noise(seed);
    std::vector<double> line(period);
    double lp = 0;
    for (size_t i = 0; i < period; ++i) {
        // Smooths the burst before it enters the line: bright 1 keeps the noise as it is, and
        // lower values dull it.
        lp += bright * (noise.next() - lp);
        line[i] = lp;
    }
    double mean = 0;
    // The averaging in the loop does not reduce a constant offset, which would fade only through
    // sustain, so the mean is removed first.
    for (double v : line)
        mean += v / period;
    for (double& v : line)
        v -= mean;
    s.data.resize(n);
    size_t pos = 0;
    // The line is circular, so the entry before the first is the last one.
    double prev = line[period - 1];
    for (size_t i = 0; i < n; ++i) {
        double cur = line[pos];
        // The two weights add up to 1 (0.75 and 0.25 at damp 0.5), so damp takes away high
        // harmonics while sustain sets the loss on each pass.
        double out = sustain * ((1 - damping * 0.5) * cur + damping * 0.5 * prev);
        prev = cur;
        line[pos] = out;
        s.data[i] = float(cur);
        pos = (pos + 1) % period;
    }
    Biquad body;
    body.set("lp", p.num("lp", 6000), 0.7, s.rate);
    for (float& v : s.data)
        v = float(body.run(v));
    fadeTail(s.data, s.rate, 0.05);
    return s;
}

// Two-operator FM with a decaying index: bells, electric pianos, mallets.
SynthSample fm(const Params& p, uint32_t) {
    SynthSample s;
    s.rate = p.num("rate", 44100);
    s.toneHz = p.num("toneHz", 261.6256);
    double ratio = p.num("ratio", 3.5), index = p.num("index", 3), idecay = p.num("idecay", 0.4);
    double decay = p.num("decay", 1.5), attack = p.num("attack", 0.002);
    double ratio2 = p.num("ratio2", 0), amp2 = p.num("amp2", 0), decay2 = p.num("decay2", 0.3);
    size_t n = size_t(s.rate * p.num("len", 2.0));
    s.data.resize(n);
    auto env = envelopeDecay(n, s.rate, attack, decay);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / s.rate;
        double w = 2 * Pi * s.toneHz * t;
        // The index decays on its own time, so the tone starts rich in overtones and ends close to
        // a plain sine.
        double mod = index * std::exp(-t / idecay) * std::sin(w * ratio);
        double y = std::sin(w + mod) * env[i];
        if (amp2 > 0) y += amp2 * std::sin(w * ratio2) * std::exp(-t / decay2) * std::min(1.0, t / attack);
        s.data[i] = float(y);
    }
    fadeTail(s.data, s.rate, 0.05);
    return s;
}

// Filtered noise swept between two frequencies: risers and falls for build-ups.
SynthSample sweep(const Params& p, uint32_t seed) {
    SynthSample s;
    s.rate = p.num("rate", 22050);
    double from = p.num("from", 300), to = p.num("to", 6000), len = p.num("len", 2.0);
    double q = p.num("res", 4);
    // checkKeys accepts any value for a word key, so the word itself is checked here.
    const std::string shape = p.str("shape", "rise");
    if (shape != "rise" && shape != "fall")
        throw std::runtime_error("shape must be rise or fall: " + shortText(shape));
    bool rise = shape == "rise";
    size_t n = size_t(s.rate * len);
    Noise noise(seed);
    Biquad band;
    s.data.resize(n);
    for (size_t i = 0; i < n; ++i) {
        double x = double(i) / n;
        // Moves by equal ratios rather than equal steps: halfway from 300 to 6000 is about 1342
        // Hz. Frame 0 is included, so the filter is set before its first use.
        if (i % 16 == 0) band.set("bp", from * std::pow(to / from, x), q, s.rate);
        // The shape controls loudness only; whether the pitch goes up or down depends on from and
        // to.
        double env = rise ? x * x : (1 - x) * (1 - x);
        s.data[i] = float(band.run(noise.next()) * env);
    }
    fadeTail(s.data, s.rate, 0.02);
    return s;
}

} // namespace

double Params::num(const std::string& key, double fallback) const {
    const Limit* limit = limitOf(key);
    if (!limit) throw std::logic_error("no limit for parameter " + key);
    auto it = values.find(key);
    // The fallback is returned without a range check; only given values are parsed, again on each
    // read.
    return it == values.end() ? fallback : parseNumber(*limit, it->second);
}

// Covers all given keys, including those the chosen model does not read: damp=5 is refused for a
// kick, while damp=0.5 passes and has no effect.
void Params::checkKeys() const {
    for (const auto& [key, value] : values) {
        if (limitOf(key)) {
            num(key, 0);
            continue;
        }
        bool word = false;
        for (const char* w : WordKeys)
            word = word || key == w;
        if (!word) throw std::runtime_error("unknown instrument key " + shortText(key));
    }
}

std::string Params::str(const std::string& key, const std::string& fallback) const {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

namespace {

SynthSample make(const std::string& model, const Params& params, uint32_t seed) {
    if (model == "kick") return kick(params, seed);
    if (model == "snare") return snare(params, seed);
    if (model == "hat") return hat(params, seed);
    if (model == "clap") return clap(params, seed);
    // Bass, lead and pad share one function; pad only changes the defaults for rate, voices,
    // detune and loop.
    if (model == "bass" || model == "lead") return tone(params, seed, false);
    if (model == "pad") return tone(params, seed, true);
    if (model == "pluck") return pluck(params, seed);
    if (model == "fm") return fm(params, seed);
    if (model == "sweep") return sweep(params, seed);
    throw std::runtime_error("unknown instrument model " + shortText(model));
}

} // namespace

SynthSample synthesize(const std::string& model, const Params& params, uint32_t seed) {
    params.checkKeys();
    SynthSample s = make(model, params, seed);
    // Only tone sets a cost itself; for the other models the work is the number of frames.
    if (s.cost == 0) s.cost = double(s.data.size());
    // Extreme settings can make a filter run away; such a sound has no peak to normalise to.
    for (float v : s.data)
        if (!std::isfinite(v)) throw std::runtime_error("the sound does not stay finite: lower res or drive");
    return s;
}

std::vector<int16_t> quantize(const std::vector<float>& data, double peak, int bits) {
    double maxAbs = 0;
    for (float v : data)
        maxAbs = std::max(maxAbs, double(std::fabs(v)));
    double full = bits == 8 ? 127.0 : 32767.0;
    // Silent data gets a scale of 0 and stays silent instead of dividing by zero. With peak 1 and
    // 16 bits, a loudest value of 0.5 gives a scale of 65534 and comes out as 32767.
    double scale = maxAbs > 0 ? peak * full / maxAbs : 0;
    std::vector<int16_t> out(data.size());
    for (size_t i = 0; i < data.size(); ++i)
        out[i] = int16_t(std::clamp(std::lround(data[i] * scale), long(-full - 1), long(full)));
    return out;
}

} // namespace songc
