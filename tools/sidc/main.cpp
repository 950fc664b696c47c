// sidc: compiles a tune source into a PSID file, or tells how long its songs play.
//
//   sidc --tass PATH --driver DRIVER.asm --work DIR SOURCE OUTPUT.sid
//   sidc --lengths SOURCE
#include "sidc.h"
#include "tool_io.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: sidc --tass PATH --driver DRIVER.asm --work DIR SOURCE OUTPUT.sid\n"
                         "       sidc --lengths SOURCE\n");
    // Status 2 tells a wrong command line from a failed run, which gives 1.
    return 2;
}

// A fault of the source, which the compiler reports without a file name.
void reportSource(const std::string& file, toolio::Diagnostic fault) {
    // buildTune names the file itself when an intermediate one is at fault; that name must win
    // over the source's.
    if (fault.file.empty()) fault.file = file;
    toolio::report(fault);
}

int run(int argc, char** argv) {
    std::string tass, driver, work;
    std::vector<std::string> files;
    bool lengths = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--lengths") {
            lengths = true;
        } else if (a == "--tass" || a == "--driver" || a == "--work") {
            // The value is consumed along with its option, so it is never read as an option or a
            // file, even if it starts with dashes. An option that comes last has no value to take.
            if (i + 1 >= argc) return usage();
            (a == "--tass" ? tass : a == "--driver" ? driver : work) = argv[++i];
        } else if (a.rfind("--", 0) == 0) {
            return usage();
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) return usage();
    std::string source;
    toolio::Diagnostic fault;
    if (!toolio::readText(files[0], source, fault)) {
        toolio::report(fault);
        return 1;
    }
    // Lengths need only parsing and layout, so this branch comes before the assembler, driver and
    // work folder are demanded.
    if (lengths) {
        sidc::SongFile file;
        sidc::Compiled compiled;
        if (!sidc::parseSource(source, file, fault) || !sidc::compile(file, compiled, fault)) {
            reportSource(files[0], fault);
            return 1;
        }
        // timing has one entry per song in the same order. The player runs 50 frames a second, so
        // 1500 frames print as 30.0 s.
        for (size_t s = 0; s < file.songs.size(); ++s)
            std::printf("song %zu \"%s\": %.1f s, loops back to %.1f s\n", s + 1, file.songs[s].name.c_str(),
                        compiled.timing[s].totalFrames / 50.0, compiled.timing[s].framesToLoop / 50.0);
        return 0;
    }
    if (files.size() != 2 || tass.empty() || driver.empty() || work.empty()) return usage();
    std::string driverText;
    if (!toolio::readText(driver, driverText, fault)) {
        toolio::report(fault);
        return 1;
    }
    std::error_code ec;
    // A folder that already exists is no error here, so the same one can be used again.
    std::filesystem::create_directories(work, ec);
    if (ec || !std::filesystem::is_directory(work, ec)) {
        std::fprintf(stderr, "%s: cannot make the work folder\n", work.c_str());
        return 1;
    }
    // An output of out/tune.sid gives tune.asm and tune.prg in the work folder. Outputs with the
    // same stem overwrite each other's intermediates there.
    const std::string stem = std::filesystem::path(files[1]).stem().string();
    std::vector<uint8_t> sid;
    if (!sidc::buildTune(source, driverText, tass, work, stem, sid, fault)) {
        reportSource(files[0], fault);
        return 1;
    }
    // Reached only with a complete image, so a failed build leaves an earlier output as it was.
    if (!toolio::writeFile(files[1], std::string(sid.begin(), sid.end()), fault)) {
        toolio::report(fault);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // bad_alloc derives from std::exception, so its handler has to come first to be used. Both
    // handlers fall through to status 1.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "sidc: out of memory\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sidc: %s\n", e.what());
    }
    return 1;
}
