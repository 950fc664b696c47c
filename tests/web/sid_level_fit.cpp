// Measures the desktop reSIDfp's 6581 filter as the browser engine's reSID is matched to it (its
// cutoff curve in sid_engine_sidplay2.cpp, its filter gains in cmake/web/resid-level.py): noise
// from voice 1 through the low-pass against the same noise routed past the filter, and the 2-pole
// response of reSID (Q from RES) that fits the ratio of their spectra best, with its gain.
// Prints, for FC 0 to 1472 in steps of 64, the fitted cutoff at full and half sustain and the
// engine's point (their geometric mean, in reSID's 1 MHz Hz); then the filter's gain at three
// sustain levels (FC 2047), and the gain by RES at FC 640 and 896 with Q fitted too.
// Built natively only: sid_level_fit takes about a minute and is not a test.
#include "intro/sid_player_engine.h"

#include "register_tune.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int Fft = 8192;

void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Power spectrum (Welch, Hann windows) of 4 s of noise, the first second left out; res and fc
// high byte for the filter, routed or not.
std::vector<double> spectrum(bool routed, int fcHigh, int res, int sustain) {
    const std::vector<uint8_t> tune = registerTune({{0x15, 0},
                                                    {0x16, fcHigh},
                                                    {0x17, routed ? (res << 4) | 1 : 0},
                                                    {0x18, routed ? 0x1F : 0x0F},
                                                    {0x05, 0},
                                                    {0x06, sustain << 4},
                                                    {0x00, 0xFF},
                                                    {0x01, 0xFF},
                                                    {0x04, 0x81}});
    std::string error;
    auto engine = openSidEngine(tune.data(), tune.size(), 0, error);
    std::vector<int16_t> pcm(4 * 44100);
    if (!engine || engine->render(pcm.data(), static_cast<int>(pcm.size())) != static_cast<int>(pcm.size())) {
        std::fprintf(stderr, "sid_level_fit: %s\n", error.c_str());
        std::exit(1);
    }
    std::vector<double> power(Fft / 2 + 1, 0.0);
    for (size_t start = 44100; start + Fft <= pcm.size(); start += Fft / 2) {
        std::vector<std::complex<double>> a(Fft);
        for (int i = 0; i < Fft; ++i)
            a[static_cast<size_t>(i)] =
                pcm[start + static_cast<size_t>(i)] * (0.5 - 0.5 * std::cos(2 * M_PI * i / Fft));
        fft(a);
        for (size_t k = 0; k < power.size(); ++k)
            power[k] += std::norm(a[k]);
    }
    return power;
}

struct Fit {
    double cutoff, gainDb, q;
};

// The 2-pole low-pass (cutoff, Q, gain) nearest in dB to filtered / direct over 60 Hz to 15 kHz in
// 1/12-octave bands, the bands more than 30 dB below the strongest left out. q <= 0 fits Q too.
Fit fitLowPass(const std::vector<double>& direct, const std::vector<double>& filtered, double q) {
    std::vector<double> freq, ratio;
    for (double f = 60; f < 15000; f *= std::pow(2.0, 1.0 / 12)) {
        double d = 0, s = 0;
        for (size_t k = 1; k < direct.size(); ++k) {
            const double fk = static_cast<double>(k) * 44100.0 / Fft;
            if (fk >= f / std::pow(2.0, 1.0 / 24) && fk < f * std::pow(2.0, 1.0 / 24))
                d += direct[k], s += filtered[k];
        }
        if (d > 0) freq.push_back(f), ratio.push_back(10 * std::log10(s / d));
    }
    double top = -1e9;
    for (double r : ratio)
        top = std::max(top, r);
    Fit best{0, 0, 0};
    double bestError = 1e18;
    for (double qc = q > 0 ? q : 0.3; qc <= (q > 0 ? q : 12.0); qc *= 1.03) {
        for (double f0 = 20; f0 < 30000; f0 *= 1.005) {
            double sum = 0, error = 0;
            int n = 0;
            std::vector<double> model(freq.size());
            for (size_t i = 0; i < freq.size(); ++i) {
                const double x = freq[i] / f0;
                model[i] = -10 * std::log10((1 - x * x) * (1 - x * x) + x * x / (qc * qc));
                if (ratio[i] > top - 30) sum += ratio[i] - model[i], ++n;
            }
            const double gain = sum / n;
            for (size_t i = 0; i < freq.size(); ++i)
                if (ratio[i] > top - 30) error += (ratio[i] - model[i] - gain) * (ratio[i] - model[i] - gain);
            if (error < bestError) bestError = error, best = {f0, gain, qc};
        }
    }
    return best;
}

} // namespace

int main() {
    const std::vector<double> full = spectrum(false, 0, 0, 15), half = spectrum(false, 0, 0, 8);
    std::printf("FC  full-sustain-Hz  half-sustain-Hz  engine-point\n");
    for (int fc = 0; fc <= 1472; fc += 64) {
        const Fit a = fitLowPass(full, spectrum(true, fc >> 3, 0, 15), 0.707);
        const Fit b = fitLowPass(half, spectrum(true, fc >> 3, 0, 8), 0.707);
        // reSID's filter counts a 1 MHz clock; the PAL machine clocks it at 985,248 Hz.
        const double point = std::sqrt(a.cutoff * b.cutoff) / 0.985248;
        std::printf("%4d  %8.0f  %8.0f  %6.0f\n", fc, a.cutoff, b.cutoff, std::round(point / 10) * 10);
    }
    const std::vector<double> quarter = spectrum(false, 0, 0, 4);
    std::printf("filter gain at FC 2047, sustain 15 / 8 / 4: %.2f / %.2f / %.2f dB\n",
                fitLowPass(full, spectrum(true, 0xFF, 0, 15), 0.707).gainDb,
                fitLowPass(half, spectrum(true, 0xFF, 0, 8), 0.707).gainDb,
                fitLowPass(quarter, spectrum(true, 0xFF, 0, 4), 0.707).gainDb);
    for (int fcHigh : {0x50, 0x70}) {
        std::printf("FC %d, gain (Q) by RES:", fcHigh << 3);
        for (int res : {0, 4, 8, 12, 15}) {
            const Fit f = fitLowPass(full, spectrum(true, fcHigh, res, 15), 0);
            std::printf("  %d: %.2f dB (%.2f)", res, f.gainDb, f.q);
        }
        std::printf("\n");
    }
    return 0;
}
