// songc: compiles a song source into an XM module. Usage: songc input.song output.xm
#include "to_xm.h"
#include "tool_io.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

// Reads the whole source, compiles it in memory and opens the output step only after that
// succeeds, so a failed compile never reaches writeFile. Failures of reading, compiling and
// writing all end in toolio::report and status 1, while a wrong argument count returns 2.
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
    } catch (const toolio::DiagnosticError& e) {
        fault = e.diagnostic;
        // The compiler is handed text without a path, so the file name is filled in here.
        fault.file = argv[1];
        toolio::report(fault);
        return 1;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so this handler has to come before the
        // general one.
        toolio::report(toolio::Diagnostic{argv[1], 0, 0, "out of memory"});
        return 1;
    } catch (const std::exception& e) {
        toolio::report(toolio::Diagnostic{argv[1], 0, 0, e.what()});
        return 1;
    }
    if (!toolio::writeFile(argv[2], std::string(bytes.begin(), bytes.end()), fault)) {
        toolio::report(fault);
        return 1;
    }
    return 0;
}
