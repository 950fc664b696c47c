// Prints the level of each SID tune as this build's emulation plays it: the RMS of its first 10 s in
// dB below full scale, one "tune dB" line each. Built twice, natively (the desktop's libsidplayfp)
// and for node (the browser edition's libsidplay2), so a test can hold the two against each other.
#include "intro/sid_player_engine.h"
#include "intro/sid_tunes.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

int main() {
    initSidTunes();
    constexpr int Seconds = 10;
    constexpr int Chunk = 4410;
    std::vector<int16_t> block(Chunk);
    for (int n = 1; n <= SidTuneCount; ++n) {
        std::string error;
        auto engine =
            openSidEngine(sidTunes.table.bytes[n], static_cast<size_t>(sidTunes.table.lengths[n]), 0, error);
        if (!engine) {
            std::fprintf(stderr, "tune %d: %s\n", n, error.c_str());
            return 1;
        }
        double sum = 0.0;
        long count = 0;
        for (int c = 0; c < Seconds * 44100 / Chunk; ++c) {
            const int made = engine->render(block.data(), Chunk);
            for (int i = 0; i < made; ++i)
                sum += static_cast<double>(block[i]) * block[i];
            count += made;
        }
        const double rms = std::sqrt(sum / static_cast<double>(count > 0 ? count : 1));
        std::printf("%d %.3f\n", n, 20.0 * std::log10(rms / 32768.0 + 1e-12));
    }
    return 0;
}
