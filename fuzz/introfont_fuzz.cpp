// The intro font's drawings: an accepted source gives the font's fixed picture size and only its
// two index values; a refusal names a line of the input.
#include "font_builder.h"
#include "fuzz_check.h"

using namespace fuzzcheck;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = asText(data, size);
    introfont::BuiltFont font;
    toolio::Diagnostic fault;
    if (!introfont::buildFont(text, font, fault)) {
        // The one whole-file fault: a glyph the font needs that the source lacks.
        if (fault.line == 0)
            expect(fault.message.find("\" is not drawn") != std::string::npos,
                   "a fault without a line: " + fault.message);
        else
            expectLineFault(fault, text);
        return 0;
    }
    expect(font.indices.size() == size_t(introfont::FontWidth) * introfont::FontHeight, "index image size");
    expect(font.palette.size() == 768, "palette size");
    for (uint8_t v : font.indices)
        expect(v == 0 || v == introfont::Letter, "index value other than 0 and 255");
    return 0;
}
