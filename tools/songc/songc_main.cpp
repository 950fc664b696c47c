// songc: compiles a song source into an XM module. Usage: songc input.song output.xm
#include "to_xm.h"
#include "tool_io.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

namespace {

// "line N: what" from the compiler becomes "FILE:N: what"; anything else "FILE: what".
std::string located(const std::string& file, const std::string& message) {
    if (message.rfind("line ", 0) == 0) {
        const size_t colon = message.find(':');
        if (colon != std::string::npos && colon > 5 && message.find_first_not_of("0123456789", 5) == colon)
            return file + ":" + message.substr(5, colon - 5) + message.substr(colon);
    }
    return file + ": " + message;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: songc input.song output.xm\n");
        return 2;
    }
    std::string text;
    toolio::Diagnostic fault;
    if (!toolio::readText(argv[1], text, fault)) {
        toolio::report(fault);
        return 1;
    }
    std::vector<uint8_t> bytes;
    try {
        bytes = songc::compileToXm(text);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", argv[1]);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", located(argv[1], e.what()).c_str());
        return 1;
    }
    if (!toolio::writeFile(argv[2], std::string(bytes.begin(), bytes.end()), fault)) {
        toolio::report(fault);
        return 1;
    }
    return 0;
}
