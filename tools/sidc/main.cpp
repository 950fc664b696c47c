// sidc: compiles a tune source into a PSID file, or tells how long its songs play.
//
//   sidc --tass PATH --driver DRIVER.asm --work DIR SOURCE OUTPUT.sid
//   sidc --lengths SOURCE
#include "sidc.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: sidc --tass PATH --driver DRIVER.asm --work DIR SOURCE OUTPUT.sid\n"
                         "       sidc --lengths SOURCE\n");
    return 2;
}

bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string tass, driver, work;
    std::vector<std::string> files;
    bool lengths = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--lengths") {
            lengths = true;
        } else if (a == "--tass" || a == "--driver" || a == "--work") {
            if (i + 1 >= argc) return usage();
            (a == "--tass" ? tass : a == "--driver" ? driver : work) = argv[++i];
        } else if (a.rfind("--", 0) == 0) {
            return usage();
        } else {
            files.push_back(a);
        }
    }
    std::string source;
    if (files.empty() || !readText(files[0], source)) {
        if (!files.empty()) std::fprintf(stderr, "sidc: cannot read %s\n", files[0].c_str());
        return files.empty() ? usage() : 1;
    }
    std::string error;
    if (lengths) {
        sidc::SongFile file;
        sidc::Compiled compiled;
        if (!sidc::parseSource(source, file, error) || !sidc::compile(file, compiled, error)) {
            std::fprintf(stderr, "sidc: %s: %s\n", files[0].c_str(), error.c_str());
            return 1;
        }
        for (size_t s = 0; s < file.songs.size(); ++s)
            std::printf("song %zu \"%s\": %.1f s, loops back to %.1f s\n", s + 1, file.songs[s].name.c_str(),
                        compiled.timing[s].totalFrames / 50.0, compiled.timing[s].framesToLoop / 50.0);
        return 0;
    }
    if (files.size() != 2 || tass.empty() || driver.empty() || work.empty()) return usage();
    std::string driverText;
    if (!readText(driver, driverText)) {
        std::fprintf(stderr, "sidc: cannot read %s\n", driver.c_str());
        return 1;
    }
    std::filesystem::create_directories(work);
    const std::string stem = std::filesystem::path(files[1]).stem().string();
    std::vector<uint8_t> sid;
    if (!sidc::buildTune(source, driverText, tass, work, stem, sid, error)) {
        std::fprintf(stderr, "sidc: %s: %s\n", files[0].c_str(), error.c_str());
        return 1;
    }
    std::ofstream out(files[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(sid.data()), static_cast<std::streamsize>(sid.size()));
    if (!out) {
        std::fprintf(stderr, "sidc: cannot write %s\n", files[1].c_str());
        return 1;
    }
    return 0;
}
