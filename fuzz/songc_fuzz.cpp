// The song compiler through the XM writer: a song it accepts becomes a module that a player loads
// with the song's channels and order list; a refusal names a line of the source.
#include "fuzz_check.h"
#include "song.h"
#include "to_xm.h"
#include "tool_io.h"

#include <xmp.h>

#include <stdexcept>

using namespace fuzzcheck;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = asText(data, size);
    songc::Song song;
    std::vector<uint8_t> bytes;
    try {
        song = songc::compileSong(text);
        bytes = xm::write(songc::toModule(song));
    } catch (const toolio::DiagnosticError& e) {
        const toolio::Diagnostic& f = e.diagnostic;
        // Only the title's length is checked for the file as a whole.
        if (f.line == 0) {
            expect(f.message.rfind("title longer than", 0) == 0, "a fault without a line: " + f.message);
            return 0;
        }
        expect(f.line >= 1 && f.line <= lineCount(text), "fault names no line of the input: " + f.message);
        expect(f.message.size() < 400, "message longer than 400 bytes: " + f.message.substr(0, 80));
        return 0;
    } catch (const std::invalid_argument& e) {
        broken(std::string("the XM writer refused what the compiler accepted: ") + e.what());
    }
    for (const songc::Pattern& p : song.patterns)
        expect(p.cells.size() == size_t(p.rows) * size_t(song.channels),
               "pattern laid out for other channels");
    xmp_context player = xmp_create_context();
    const int loaded = xmp_load_module_from_memory(player, bytes.data(), static_cast<long>(bytes.size()));
    expect(loaded == 0, "the player cannot load the module");
    xmp_module_info info;
    xmp_get_module_info(player, &info);
    expect(info.mod->chn == song.channels, "module channels differ from the song's");
    expect(info.mod->len == static_cast<int>(song.orders.size()), "module orders differ from the song's");
    xmp_release_module(player);
    xmp_free_context(player);
    return 0;
}
