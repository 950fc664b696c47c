// golden_regen: captures the golden scenes and writes their hash list to the file named on the command line.
#include "golden_frames.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: golden_regen FRAMES.txt\n");
        return 2;
    }
    const std::vector<GoldenFrame> frames = captureGoldenFrames();
    for (const GoldenFrame& f : frames)
        if (f.pixels.empty()) {
            std::fprintf(stderr, "golden_regen: scene ended before %s\n", f.name.c_str());
            return 1;
        }
    std::ofstream out(argv[1], std::ios::binary);
    out << formatGoldenFrames(frames);
    if (!out) {
        std::fprintf(stderr, "golden_regen: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%zu golden frames written\n", frames.size());
    return 0;
}
