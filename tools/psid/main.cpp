// psid: wraps an assembled .prg into a PSID version 2 file.
//
//   psid --init ADDR --play ADDR [--songs N] [--start N] [--name T] [--author T] [--released T]
//        [--flags N] INPUT.prg OUTPUT.sid
// Numbers are decimal or 0x-prefixed hex.
#include "psid_builder.h"
#include "tool_io.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: psid --init ADDR --play ADDR [--songs N] [--start N] [--name TEXT]\n"
                         "            [--author TEXT] [--released TEXT] [--flags N] INPUT.prg OUTPUT.sid\n");
    return 2;
}

// Accepts text only if strtoul consumes all of it and the value fits 16 bits: "0x1000" gives 4096,
// while "12x" and "70000" fail. Empty text needs its own test, since end then points at the
// terminator as it does after a full parse. On failure out keeps its old value.
bool number(const char* text, uint16_t& out) {
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, 0);
    if (!*text || *end || v > 0xFFFF) return false;
    out = static_cast<uint16_t>(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    psid::PsidFields fields;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. File names may stand before, between or after the options, but their own order
        // counts: input first, then output.
        if (arg.rfind("--", 0) != 0) {
            files.push_back(arg);
            continue;
        }
        // Each option takes one value, so a single check here covers them all. The next argument
        // is taken as that value even if it starts with "--".
        if (i + 1 >= argc) return usage();
        const char* value = argv[++i];
        bool ok = true;
        if (arg == "--init")
            ok = number(value, fields.initAddress);
        else if (arg == "--play")
            ok = number(value, fields.playAddress);
        else if (arg == "--songs")
            ok = number(value, fields.songs);
        else if (arg == "--start")
            ok = number(value, fields.startSong);
        else if (arg == "--flags")
            ok = number(value, fields.flags);
        else if (arg == "--name")
            fields.name = value;
        else if (arg == "--author")
            fields.author = value;
        else if (arg == "--released")
            fields.released = value;
        else
            return usage();
        // Only the numeric options can clear ok; the text options take their value as it is.
        if (!ok) {
            std::fprintf(stderr, "psid: bad number for %s: %s\n", arg.c_str(), value);
            return 2;
        }
    }
    if (files.size() != 2) return usage();

    std::vector<uint8_t> prg;
    toolio::Diagnostic fault;
    if (!toolio::readFile(files[0], prg, fault)) {
        toolio::report(fault);
        return 1;
    }
    std::vector<uint8_t> sid = psid::buildPsidFromPrg(fields, prg, fault);
    // An empty result is the builder's failure signal. It is handed only the bytes, so the input's
    // name is added to the fault here.
    if (sid.empty()) {
        fault.file = files[0];
        toolio::report(fault);
        return 1;
    }
    // Reached only after a successful build, so a bad input never touches the output file.
    // Building the string from iterators keeps zero bytes.
    if (!toolio::writeFile(files[1], std::string(sid.begin(), sid.end()), fault)) {
        toolio::report(fault);
        return 1;
    }
    return 0;
}
