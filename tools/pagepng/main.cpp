// pagepng: draws one viewer frame of a page (skin background, rules, text) on the headless platform and
// writes it as a PNG, optionally cropped and enlarged, so a page can be checked without a display.
#include "app/app.h"
#include "content/issue_content.h"
#include "content/prepared_page.h"
#include "display/frame_buffer.h"
#include "display/skins.h"
#include "png_encode.h"
#include "tool_io.h"
#include "viewer/scroll_state.h"
#include "viewer/viewer_clock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Returns 2 so that main can end with "return usage()"; a failed write exits with 1 instead, which
// lets a calling script tell the two apart.
int usage() {
    std::fprintf(stderr, "usage: pagepng PAGE OUT.png [--skin 1|2] [--top LINE] [--phase P]\n"
                         "               [--crop X Y W H] [--zoom N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const int page = std::atoi(argv[1]);
    const std::string out = argv[2];
    int skin = SkinGrunge, top = 0, zoom = 1;
    int cropX = 0, cropY = 0, cropW = ScreenWidth, cropH = ScreenHeight;
    double phase = 0.0;
    for (int i = 3; i < argc; ++i) {
        // True when n more arguments follow the option at i. If they don't, the branch is skipped
        // and the chain ends in usage(), just as for an unknown option. With argc 6 and an option
        // at i = 5, need(1) tests 6 < 6 and fails.
        auto need = [&](int n) { return i + n < argc; };
        if (!std::strcmp(argv[i], "--skin") && need(1)) {
            skin = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--top") && need(1)) {
            top = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--phase") && need(1)) {
            phase = std::atof(argv[++i]);
        } else if (!std::strcmp(argv[i], "--zoom") && need(1)) {
            zoom = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--crop") && need(4)) {
            cropX = std::atoi(argv[++i]);
            cropY = std::atoi(argv[++i]);
            cropW = std::atoi(argv[++i]);
            cropH = std::atoi(argv[++i]);
        } else {
            return usage();
        }
    }
    // The crop must lie inside the screen because the copy loop below reads screenBuffer without
    // further checks. Text that isn't a number comes out of atoi as 0, so the lower bounds on page
    // and zoom reject that too.
    if (page < 1 || page > IssuePageCount || zoom < 1 || zoom > 8 || cropX < 0 || cropY < 0 || cropW < 1 ||
        cropH < 1 || cropX + cropW > ScreenWidth || cropY + cropH > ScreenHeight)
        return usage();

    buildProgramTables();
    renderSkinBackgrounds(0, 0, ScreenWidth - 1, ScreenHeight - 1, 0, 0);
    chooseSkin(skin);
    // The page has to be prepared before its lineCount is read below, and the scroll position and
    // clock set before drawViewerFrame, which takes no arguments.
    preparePage(page);
    scrollState.scrollTop = top;
    if (preparedPage.lineCount <= 32) scrollState.subLineOffset = 5; // the viewer's short-page rule
    viewerClock.viewerPhase = phase;
    drawViewerFrame();

    // Casting the first factor makes the whole product size_t. A 100 by 50 crop at zoom 3 needs
    // 300 * 150 = 45000 pixels.
    std::vector<uint32_t> pixels(size_t(cropW) * zoom * cropH * zoom);
    // Integer division repeats each source pixel in a zoom by zoom block without smoothing: at
    // zoom 3, x = 0 to 2 read column cropX and x = 3 reads cropX + 1.
    for (int y = 0; y < cropH * zoom; ++y)
        for (int x = 0; x < cropW * zoom; ++x)
            pixels[size_t(y) * cropW * zoom + x] = screenBuffer.at(cropX + x / zoom, cropY + y / zoom);
    const std::vector<uint8_t> png = toolio::encodePngRgb(cropW * zoom, cropH * zoom, pixels.data());
    toolio::Diagnostic fault;
    if (!toolio::writeFile(out, std::string(png.begin(), png.end()), fault)) {
        toolio::report(fault);
        return 1;
    }
    return 0;
}
