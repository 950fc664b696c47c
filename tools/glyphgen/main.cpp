// glyphgen: imports glyph cuts from PC screen fonts into the glyph source, and builds the glyph sheet.
#include "glyph_sheet.h"
#include "png_encode.h"
#include "tool_io.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>

using namespace glyphgen;

namespace {

// Runs the two commands of the tool. "import" loads a thin and a bold screen font, turns each into
// a cut and writes the glyph source as text. "build" goes the other way from that text: it parses
// the source, builds the sheet of palette indices and commits the sheet, palette and preview as
// one set. The exit code is 0 on success, 1 when a step fails and 2 for a wrong command line.
int usage() {
    std::fprintf(stderr, "usage: glyphgen import THIN.psf BOLD.psf OUT.txt\n"
                         "       glyphgen build SOURCE.txt OUTDIR\n");
    return 2;
}

bool loadFont(const char* path, ScreenFont& font) {
    std::vector<uint8_t> bytes;
    toolio::Diagnostic fault;
    if (!toolio::readFile(path, bytes, fault)) {
        toolio::report(fault);
        return false;
    }
    if (!parseScreenFont(bytes, font, fault)) {
        // The parser sees bytes alone, so the path is added here. A read fault is reported as
        // readFile filled it.
        fault.file = path;
        toolio::report(fault);
        return false;
    }
    return true;
}

// A preview: the 224 glyphs as 14 rows of 16, both styles, white on black, scaled 3 times.
std::vector<uint8_t> preview(const std::vector<uint8_t>& sheet, const std::array<uint8_t, 768>& pal) {
    // A cell is 30 x 81 pixels, which makes the picture 480 x 1134. The extra units leave one
    // column and a few rows of background between glyphs.
    const int scale = 3, cellW = (CellWidth + 1) * scale, cellH = (CellHeight * 2 + 3) * scale;
    const int w = 16 * cellW, h = 14 * cellH;
    std::vector<uint32_t> px(size_t(w) * h, 0x202020);
    for (int code = 32; code < 256; ++code) {
        // Code 65 is the 34th glyph, index 33: column 1, row 2, so its corner is at (30, 162).
        int gx = (code - 32) % 16 * cellW, gy = (code - 32) / 16 * cellH;
        for (int style = 0; style < 2; ++style)
            for (int r = 0; r < CellHeight; ++r)
                for (int c = 0; c < CellWidth; ++c) {
                    // The sheet holds one palette index per pixel, with the bold rows starting
                    // ThinTopRow below the thin ones.
                    uint8_t i = sheet[(r + style * ThinTopRow) * SheetWidth + glyphColumn(code) + c];
                    uint32_t colour =
                        uint32_t(pal[i * 3]) << 16 | uint32_t(pal[i * 3 + 1]) << 8 | pal[i * 3 + 2];
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx) {
                            int x = gx + c * scale + sx;
                            // Bold begins 13 units down, leaving one blank unit row beneath the
                            // thin glyph.
                            int y = gy + (r + style * (CellHeight + 1)) * scale + sy;
                            px[size_t(y) * w + x] = colour;
                        }
                }
    }
    return toolio::encodePngRgb(w, h, px.data());
}

int run(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string verb = argv[1];
    toolio::Diagnostic fault;
    if (verb == "import" && argc == 5) {
        ScreenFont thin, bold;
        if (!loadFont(argv[2], thin) || !loadFont(argv[3], bold)) return 1;
        GlyphSource source;
        importCut(thin, source.thin);
        importCut(bold, source.bold);
        // Codes that drawnByRule selects are kept out of the written source, even when the fonts
        // contain them.
        for (int code = 0; code < 256; ++code)
            if (drawnByRule(code)) {
                source.thin[code].reset();
                source.bold[code].reset();
            }
        if (!toolio::writeFile(argv[4], formatGlyphSource(source), fault)) {
            toolio::report(fault);
            return 1;
        }
        return 0;
    }
    if (verb == "build" && argc == 4) {
        std::string text;
        if (!toolio::readText(argv[2], text, fault)) {
            toolio::report(fault);
            return 1;
        }
        GlyphSource source;
        if (!parseGlyphSource(text, source, fault)) {
            fault.file = argv[2];
            toolio::report(fault);
            return 1;
        }
        std::vector<uint8_t> sheet;
        if (!buildSheet(source, sheet, fault)) {
            // Faults of buildSheet concern the drawings, so they are reported against the source
            // file.
            fault.file = argv[2];
            toolio::report(fault);
            return 1;
        }
        auto pal = sheetPalette();
        const std::string dir = argv[3];
        // The sheet, its palette and its preview appear together or not at all.
        toolio::OutputSet outputs;
        outputs.add(dir + "/glyphs.idx", sheet);
        outputs.add(dir + "/glyphs.pal", std::vector<uint8_t>(pal.begin(), pal.end()));
        outputs.add(dir + "/glyphs-preview.png", preview(sheet, pal));
        return toolio::commitReported(outputs) ? 0 : 1;
    }
    return usage();
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to come first. Both handlers
        // fall through to exit code 1.
        std::fprintf(stderr, "glyphgen: out of memory\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "glyphgen: %s\n", e.what());
    }
    return 1;
}
