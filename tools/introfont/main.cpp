// introfont: builds the intro font's index image, palette and preview from its glyph drawings.
#include "font_builder.h"
#include "png_writer.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: introfont GLYPHS.txt OUTPUT_DIR\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "introfont: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    introfont::BuiltFont font;
    std::string error;
    if (!introfont::buildFont(text.str(), font, error)) {
        std::fprintf(stderr, "introfont: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::string dir = argv[2];
    int w = 0, h = 0;
    std::vector<uint32_t> preview = introfont::previewPicture(font, w, h);
    if (!introfont::writeFile(dir + "/intro_font.idx", font.indices) ||
        !introfont::writeFile(dir + "/intro_font.pal", font.palette) ||
        !introfont::writeFile(dir + "/intro_font_preview.png", introfont::encodePng(w, h, preview.data()))) {
        std::fprintf(stderr, "introfont: cannot write to %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
