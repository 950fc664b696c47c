// Shared helpers of the intro tune tests: the committed tunes and their sources, fixture builds.
#pragma once

#include "sid_render.h"
#include "sidc.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace tunetest {

inline std::string sourceDir() { return std::string(QUILL_SOURCE_DIR) + "/assets/music/sid"; }

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string tuneName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "tune%02d", n);
    return name;
}

inline std::string sourcePath(int n) { return sourceDir() + "/" + tuneName(n) + ".sng"; }
inline std::vector<uint8_t> committedSid(int n) {
    return readBytes(std::string(QUILL_SOURCE_DIR) + "/assets/sid/" + tuneName(n) + ".sid");
}

// Tunes 1..12 that have a source.
inline std::vector<int> tunesWithSources() {
    std::vector<int> out;
    for (int n = 1; n <= 12; ++n)
        if (std::filesystem::exists(sourcePath(n))) out.push_back(n);
    return out;
}

// A scratch folder of this test process.
inline std::string workDir(const std::string& what) {
    auto dir = std::filesystem::temp_directory_path() /
               ("sidtunes-" + what + "-" + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::create_directories(dir);
    return dir.string();
}

// Builds a fixture tune from source text with the real driver; empty with error on failure.
inline std::vector<uint8_t> buildFixture(const std::string& source, std::string& error) {
    std::vector<uint8_t> sid;
    toolio::Diagnostic fault;
    if (!sidc::buildTune(source, readText(sourceDir() + "/driver.asm"), QUILL_64TASS_PATH, workDir("fixture"),
                         "fixture", sid, fault))
        error = toolio::format(fault);
    return sid;
}

} // namespace tunetest
