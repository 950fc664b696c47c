// skingen FONT_DIR OUT_DIR [PREVIEW_DIR]: writes the stored skin pictures and their previews.
#include "skingen.h"
#include "tool_io.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: skingen FONT_DIR OUT_DIR [HIGHLIGHT_PREVIEW_DIR]\n");
        return 2;
    }
    try {
        const skingen::SkinSet skins = skingen::generateSkins(argv[1]);
        // Each set reports its own fault.
        if (!skingen::writeSkinAssets(skins, argv[2])) return 1;
        if (argc > 3 && !skingen::writeHighlightPreviews(skins, argv[3])) return 1;
    } catch (const toolio::DiagnosticError& e) {
        toolio::report(e.diagnostic);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skingen: %s\n", e.what());
        return 1;
    }
    return 0;
}
