// webexport: writes the compiled-in issue as a static web site (then make_font.py builds its fonts).
#include "app/app.h"
#include "site.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr,
                     "usage: webexport SITE_DIR CELLS_DIR [SITE_URL]\n"
                     "  writes the site into SITE_DIR and the page font's glyph cells into CELLS_DIR;\n"
                     "  SITE_URL is where it will be served (default %s)\n",
                     webexport::DefaultSiteUrl);
        return 2;
    }
    const std::string url = argc == 4 && argv[3][0] ? argv[3] : webexport::DefaultSiteUrl;
    // It is written into markup and XML as it stands: only the characters a plain URL needs.
    const bool plain = url.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                             "-._~:/%") == std::string::npos;
    if (!plain || (!url.starts_with("https://") && !url.starts_with("http://"))) {
        std::fprintf(stderr, "webexport: the site URL must be a plain http:// or https:// address\n");
        return 2;
    }
    buildProgramTables();
    return webexport::writeSite(argv[1], argv[2], url) ? 0 : 1;
}
