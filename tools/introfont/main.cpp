// introfont: builds the intro font's index image, palette and preview from its glyph drawings.
#include "font_builder.h"
#include "png_encode.h"
#include "tool_io.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: introfont GLYPHS.txt OUTPUT_DIR\n");
        return 2;
    }
    std::string text;
    toolio::Diagnostic fault;
    if (!toolio::readText(argv[1], text, fault)) {
        toolio::report(fault);
        return 1;
    }
    introfont::BuiltFont font;
    if (!introfont::buildFont(text, font, fault)) {
        fault.file = argv[1];
        toolio::report(fault);
        return 1;
    }
    const std::string dir = argv[2];
    int w = 0, h = 0;
    std::vector<uint32_t> preview = introfont::previewPicture(font, w, h);
    // The index image, palette and preview appear together or not at all.
    toolio::OutputSet outputs;
    outputs.add(dir + "/intro_font.idx", font.indices);
    outputs.add(dir + "/intro_font.pal", font.palette);
    outputs.add(dir + "/intro_font_preview.png", toolio::encodePngRgb(w, h, preview.data()));
    return toolio::commitReported(outputs) ? 0 : 1;
}
