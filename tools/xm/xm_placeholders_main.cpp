// Writes the four stand-in tunes as tune1.xm .. tune4.xm into the given folder.
#include "placeholder_tunes.h"

#include <cstdio>
#include <fstream>
#include <string>

// Builds tunes 1 to 4 in turn, serialises each in memory and writes it out as binary; a wrong
// argument count returns 2, and a failed stream returns 1, leaving the earlier tunes in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xm_placeholders OUTPUT_DIR\n");
        return 2;
    }
    for (int n = 1; n <= 4; ++n) {
        const std::vector<uint8_t> bytes = xm::write(xm::placeholderTune(n));
        const std::string path = std::string(argv[1]) + "/tune" + std::to_string(n) + ".xm";
        // The folder must already exist, because opening a stream does not create it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "xm_placeholders: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
