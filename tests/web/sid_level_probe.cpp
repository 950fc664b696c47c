// Prints the level of each SID tune as this build's emulation plays it, one "name rms audible swing"
// line each: the RMS of its first 10 s in dB below full scale, the same above 20 Hz (what a listener
// hears: the two emulations pass different amounts of the chip's sub-audible DC drift), and the
// swing after the first second (half the distance from the lowest sample to the highest: the start's
// transient and a DC offset left out). Then the same for a loud fixture at SID volume 15 and 7 ("loud15",
// "loud7"): three pulse voices in step through the resonant filter, louder than any tune. Built twice,
// natively (the desktop's libsidplayfp) and for node (the browser edition's libsidplay2), so a test can hold
// the two against each other.
#include "intro/sid_player_engine.h"
#include "intro/sid_tunes.h"

#include "register_tune.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Three square waves of one pitch (about 250 Hz), full sustain, all through the low-pass and the
// band-pass together at full resonance: reSID's own level ran this far past 16 bits.
std::vector<uint8_t> loudTune(int volume) {
    std::vector<std::pair<int, int>> w = {{0x15, 0x00}, {0x16, 0x20}, {0x17, 0xF7}, {0x18, 0x30 | volume}};
    for (int base : {0x00, 0x07, 0x0E}) {
        const std::pair<int, int> voice[] = {{base + 0, 0x00}, {base + 1, 0x10}, {base + 2, 0x00},
                                             {base + 3, 0x08}, {base + 5, 0x00}, {base + 6, 0xF0}};
        w.insert(w.end(), std::begin(voice), std::end(voice));
    }
    for (int base : {0x00, 0x07, 0x0E})
        w.push_back({base + 4, 0x41}); // pulse, gate on: the three start together
    return registerTune(w);
}

// Renders seconds of the image and prints its line; false when the library refuses it.
bool measure(const char* name, const uint8_t* image, size_t length, int seconds) {
    std::string error;
    auto engine = openSidEngine(image, length, 0, error);
    if (!engine) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return false;
    }
    constexpr int Chunk = 4410;
    std::vector<int16_t> block(Chunk);
    // A second-order Butterworth high-pass at 20 Hz for the audible level.
    const double w = std::tan(M_PI * 20.0 / 44100.0), k = 1.0 / (1.0 + std::sqrt(2.0) * w + w * w);
    const double a1 = 2.0 * (w * w - 1.0) * k, a2 = (1.0 - std::sqrt(2.0) * w + w * w) * k;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double sum = 0.0, audible = 0.0;
    long count = 0;
    int low = 0, high = 0;
    for (int c = 0; c < seconds * 44100 / Chunk; ++c) {
        const int made = engine->render(block.data(), Chunk);
        for (int i = 0; i < made; ++i) {
            const double x = block[static_cast<size_t>(i)];
            const double y = k * (x - 2.0 * x1 + x2) - a1 * y1 - a2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            sum += x * x;
            audible += y * y;
            if (c >= 44100 / Chunk) {
                low = std::min(low, static_cast<int>(x));
                high = std::max(high, static_cast<int>(x));
            }
        }
        count += made;
    }
    const double n = static_cast<double>(count > 0 ? count : 1);
    auto db = [](double meanSquare) { return 20.0 * std::log10(std::sqrt(meanSquare) / 32768.0 + 1e-12); };
    std::printf("%s %.3f %.3f %d\n", name, db(sum / n), db(audible / n), (high - low) / 2);
    return true;
}

} // namespace

int main() {
    initSidTunes();
    for (int n = 1; n <= SidTuneCount; ++n) {
        const std::string name = std::to_string(n);
        if (!measure(name.c_str(), sidTunes.table.bytes[n], static_cast<size_t>(sidTunes.table.lengths[n]),
                     10))
            return 1;
    }
    for (int volume : {15, 7}) {
        const std::vector<uint8_t> loud = loudTune(volume);
        const std::string name = "loud" + std::to_string(volume);
        if (!measure(name.c_str(), loud.data(), loud.size(), 3)) return 1;
    }
    return 0;
}
