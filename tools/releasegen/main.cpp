// releasegen OUT.csv [SEED]: writes the release table.
#include "releasegen.h"

#include "tool_io.h"

#include <cstdio>
#include <cstdlib>

// Passes the seed to generateReleases and writes the returned text to the named file; exits with 2
// on a wrong argument count, 1 when writing fails.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: releasegen OUT.csv [SEED]\n");
        return 2;
    }
    const std::uint64_t seed = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 38;
    toolio::Diagnostic fault;
    if (!toolio::writeFile(argv[1], releasegen::generateReleases(seed), fault)) {
        toolio::report(fault);
        return 1;
    }
    return 0;
}
