// The glyph source: a source the parser accepts writes back to text that parses to the same glyphs,
// and builds a sheet or says which glyph it lacks; a refusal names a line of the input. The same
// bytes go to the screen font reader of the import, which either refuses them or imports a cut.
#include "fuzz_check.h"
#include "glyph_sheet.h"
#include "glyph_source.h"

using namespace fuzzcheck;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = asText(data, size);
    toolio::Diagnostic error;
    glyphgen::ScreenFont font;
    if (glyphgen::parseScreenFont(std::vector<uint8_t>(data, data + size), font, error)) {
        expect(font.glyphs.size() <= glyphgen::MaxScreenFontGlyphs, "more glyphs than the limit");
        std::array<std::optional<glyphgen::Bitmap>, 256> cut;
        glyphgen::importCut(font, cut);
    } else {
        expect(!error.message.empty(), "font refused without a message");
    }
    glyphgen::GlyphSource source;
    toolio::Diagnostic fault;
    if (!glyphgen::parseGlyphSource(text, source, fault)) {
        expectLineFault(fault, text);
        return 0;
    }
    glyphgen::GlyphSource again;
    expect(glyphgen::parseGlyphSource(glyphgen::formatGlyphSource(source), again, fault),
           "written source does not parse: " + fault.message);
    expect(again.thin == source.thin && again.bold == source.bold, "written source differs");
    std::vector<uint8_t> sheet;
    if (glyphgen::buildSheet(source, sheet, error))
        expect(sheet.size() == size_t(glyphgen::SheetWidth) * glyphgen::SheetHeight, "sheet size");
    else
        expect(!error.message.empty(), "sheet refused without a message");
    return 0;
}
