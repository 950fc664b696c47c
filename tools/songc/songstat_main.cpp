// songstat: renders XM modules and prints what the tune checks measure. Usage: songstat file.xm ...
#include "tune_check.h"

#include "tool_io.h"

#include <cstdio>
#include <string>

// --rows: one line per row heard, "order row note note ..." in the file's numbering (0 = none).
static int dumpRows(const char* path) {
    std::vector<uint8_t> bytes;
    toolio::Diagnostic fault;
    if (!toolio::readFile(path, bytes, fault)) {
        toolio::report(fault);
        return 1;
    }
    for (const auto& row : songc::heardRows(bytes)) {
        for (size_t i = 0; i < row.size(); ++i)
            std::printf(i ? " %d" : "%d", row[i]);
        std::printf("\n");
    }
    return 0;
}

int main(int argc, char** argv) {
    // The option counts only with exactly one file after it; in any other call "--rows" is taken
    // as a file name.
    if (argc == 3 && std::string(argv[1]) == "--rows") return dumpRows(argv[2]);
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::vector<uint8_t> bytes;
        toolio::Diagnostic fault;
        if (!toolio::readFile(argv[i], bytes, fault)) {
            toolio::report(fault);
            // A failure is remembered but does not stop the loop, so the remaining files are still
            // measured and the exit status is 1 even if the last one succeeds.
            status = 1;
            continue;
        }
        songc::TuneReport r = songc::checkTune(bytes);
        // The figures below are printed only for a module that loaded; otherwise the error text
        // takes their place.
        if (!r.loaded) {
            std::printf("%s: %s\n", argv[i], r.error.c_str());
            status = 1;
            continue;
        }
        std::printf("%s: %zu bytes, %d ch, %d orders, %d patterns, %d instruments, speed %d bpm %d\n",
                    argv[i], bytes.size(), r.channels, r.orders, r.patterns, r.instruments, r.speed, r.bpm);
        // The row share is a fraction and is printed as a percentage, so 0.25 shows as 25%.
        std::printf(
            "  %.1f s, rms %.1f dBFS, peak %d, clipped %ld, longest silence %.2f s, rows 46..83 %.0f%%, "
            "L/R correlation %.2f\n",
            r.seconds, r.rmsDb, r.peak, r.clipped, r.longestSilence, r.analyzerRowShare * 100,
            r.stereoCorrelation);
        std::printf("  channels silent:");
        // Channels are counted from 0 in the report and from 1 in the output: index 0 prints as 1.
        for (size_t c = 0; c < r.channelSounded.size(); ++c)
            if (!r.channelSounded[c]) std::printf(" %zu", c + 1);
        std::printf("\n  per order dB:");
        for (double d : r.orderRmsDb)
            std::printf(" %.0f", d);
        std::printf("\n  per order peak:");
        for (int p : r.orderPeak)
            std::printf(" %d", p);
        std::printf("\n  solo dB:");
        // Each channel needs its own soloRmsDb call on the full module bytes; it takes the index
        // from 0, while the label is one higher.
        for (int c = 0; c < r.channels; ++c)
            std::printf(" %d:%.0f", c + 1, songc::soloRmsDb(bytes, c));
        std::printf("\n");
    }
    return status;
}
