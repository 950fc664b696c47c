// sidstat: renders songs of PSID files as the intro plays them and prints what a listener would check.
//
//   sidstat [--seconds N] [--song N] [--trace FRAMES] [--notes VOICE] FILE.sid...
// --trace prints the SID registers of the first frames (voice by voice, then the filter);
// --notes V lists the note starts of voice V (1..3).
#include "sid_render.h"
#include "tool_io.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Renders the chosen song of each file that can be read and prints measurements of it. The
// arguments are read completely before the first file is opened, so an option applies to all files
// wherever it stands. One Render per file feeds the optional register trace, the note list, the
// summary and the loudness bar, and its fingerprint is kept. After the last file the kept
// fingerprints are compared in pairs and close ones are printed.
int main(int argc, char** argv) {
    int seconds = 60, trace = 0, notes = -1;
    unsigned song = 1;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--seconds" || a == "--song" || a == "--trace" || a == "--notes") && i + 1 < argc) {
            int v = std::atoi(argv[++i]);
            if (a == "--seconds")
                seconds = v;
            else if (a == "--trace")
                trace = v;
            else if (a == "--notes")
                notes = v - 1;
            else
                song = static_cast<unsigned>(v);
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: sidstat [--seconds N] [--song N] FILE.sid...\n");
        return 2;
    }
    std::vector<sidcheck::Fingerprint> prints;
    int status = 0;
    for (const std::string& name : files) {
        std::vector<uint8_t> data;
        toolio::Diagnostic fault;
        if (!toolio::readFile(name, data, fault)) {
            toolio::report(fault);
            // An unreadable file sets the exit status but does not stop the files after it.
            status = 1;
            continue;
        }
        // Playing runs at 50 frames a second, so 60 seconds ask for 3000 frames.
        sidcheck::Render r = sidcheck::renderSong(data.data(), data.size(), song, seconds * 50);
        if (r.samples.empty()) {
            std::printf("%s: does not play\n", name.c_str());
            continue;
        }
        for (int f = 0; f < trace && f < static_cast<int>(r.frames.size()); ++f) {
            std::printf("%4d", f);
            // The 25 registers print in groups of seven, one group per voice, and the last four
            // are those of filter and volume.
            for (int k = 0; k < 25; ++k)
                std::printf("%s%02x", k % 7 == 0 ? "  " : " ",
                            r.frames[static_cast<size_t>(f)].regs[static_cast<size_t>(k)]);
            std::printf("\n");
        }
        if (notes >= 0) {
            // Note starts of one voice: time, note name (nearest to the frequency), waveform.
            static const char* names[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                            "F#", "G-", "G#", "A-", "A#", "B-"};
            bool was = false;
            int column = 0;
            for (size_t f = 0; f < r.frames.size(); ++f) {
                const auto& fr = r.frames[f];
                bool g = fr.gate(notes);
                // A note starts where the gate goes from off to on, so a held gate counts once.
                // The frequency test also keeps zero out of the logarithm below.
                if (g && !was && fr.frequency(notes) > 0) {
                    // The frequency register counts in steps of clock / 2^24 Hz: 7493 * 985248 /
                    // 16777216 is about 440 Hz, which gives n = 57 and prints as A-4.
                    const double hz = fr.frequency(notes) * 985248.0 / 16777216.0;
                    const int n = static_cast<int>(std::lround(12.0 * std::log2(hz / 440.0))) + 57;
                    std::printf("%6.2f %s%d %02x%s", static_cast<double>(f) / 50.0, names[(n % 12 + 12) % 12],
                                n / 12, fr.control(notes), ++column % 8 == 0 ? "\n" : "  ");
                }
                was = g;
            }
            std::printf("\n");
        }
        sidcheck::Measures m = sidcheck::measure(r);
        std::printf(
            "%s (%zu bytes): first sound %.2f s, longest silence %.2f s, peak %d, clipped %zu, rms %.0f\n",
            name.c_str(), data.size(), m.firstSoundSeconds, m.longestSilenceSeconds, m.peak, m.clippedSamples,
            m.rms);
        std::printf("  gated %% %d %d %d, notes/s %.2f %.2f %.2f, filtered %d%%\n",
                    m.gatedFrames[0] * 100 / (seconds * 50), m.gatedFrames[1] * 100 / (seconds * 50),
                    m.gatedFrames[2] * 100 / (seconds * 50), m.noteStarts[0] / double(seconds),
                    m.noteStarts[1] / double(seconds), m.noteStarts[2] / double(seconds),
                    m.filteredFrames * 100 / (seconds * 50));
        // Loudness per second, as a bar of digits 0..9.
        std::string bar;
        for (int s = 0; s < seconds; ++s) {
            double sum = 0;
            for (int i = s * 44100; i < (s + 1) * 44100; ++i)
                sum += std::abs(r.samples[static_cast<size_t>(i)]);
            // The mean absolute sample is divided by 800 and capped at 9: a mean of 4000 gives 5,
            // one of 7200 or more gives 9.
            int level = static_cast<int>(sum / 44100.0 / 800.0);
            bar.push_back(static_cast<char>('0' + (level > 9 ? 9 : level)));
        }
        std::printf("  loudness/s %s\n", bar.c_str());
        prints.push_back(sidcheck::fingerprint(r));
    }
    for (size_t a = 0; a < prints.size(); ++a)
        for (size_t b = a + 1; b < prints.size(); ++b) {
            const double d = sidcheck::difference(prints[a], prints[b]);
            if (d < 0.6) std::printf("close: %s %s %.2f\n", files[a].c_str(), files[b].c_str(), d);
        }
    return status;
}
