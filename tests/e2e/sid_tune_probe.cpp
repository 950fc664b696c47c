// Writes the first frames of an intro tune as the library renders it, as raw mono 16-bit PCM on
// stdout: what the end-to-end tests look for in the program's disk audio.
#include "sid_render.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sid_tune_probe TUNE.sid FRAMES\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const sidcheck::Render r = sidcheck::renderSong(file.data(), file.size(), 1, std::atoi(argv[2]));
    if (r.samples.empty()) return 1;
    std::fwrite(r.samples.data(), sizeof(int16_t), r.samples.size(), stdout);
    return 0;
}
