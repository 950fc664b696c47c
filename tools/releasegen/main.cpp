// releasegen OUT.csv [SEED]: writes the release table.
#include "releasegen.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: releasegen OUT.csv [SEED]\n");
        return 2;
    }
    const std::uint64_t seed = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 38;
    std::ofstream out(argv[1], std::ios::binary);
    out << releasegen::generateReleases(seed);
    out.close();
    if (!out) {
        std::fprintf(stderr, "releasegen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
