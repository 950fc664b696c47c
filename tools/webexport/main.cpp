// webexport: writes the compiled-in issue as a static web site (then make_font.py builds its fonts).
#include "app/app.h"
#include "site.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: webexport SITE_DIR CELLS_DIR\n"
                     "  writes the site into SITE_DIR and the page font's glyph cells into CELLS_DIR\n");
        return 2;
    }
    buildProgramTables();
    return webexport::writeSite(argv[1], argv[2]) ? 0 : 1;
}
