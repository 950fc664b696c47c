// intro_frame: runs the program on the headless platform and writes chosen frames as PNG pictures.
//
// Usage: intro_frame OUTPUT_PREFIX FRAME... writes OUTPUT_PREFIX-FRAME.png for each frame and stops
// the program after the last one. The intro's opening static takes about 95 frames of 16 ms.
#include "app/app.h"
#include "platform/headless/headless.h"
#include "png_encode.h"
#include "tool_io.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: intro_frame OUTPUT_PREFIX FRAME...\n");
        return 2;
    }
    const std::string prefix = argv[1];
    std::set<int> frames;
    for (int i = 2; i < argc; ++i)
        frames.insert(std::atoi(argv[i]));
    const int last = *std::max_element(frames.begin(), frames.end());
    headless::reset();
    headless::signalQuit(last + 1);
    bool ok = true;
    headless::setFrameHook([&](int frame, const uint32_t* pixels) {
        if (!frames.count(frame)) return;
        const std::string path = prefix + "-" + std::to_string(frame) + ".png";
        const std::vector<uint8_t> png = toolio::encodePngRgb(800, 600, pixels);
        toolio::Diagnostic fault;
        if (!toolio::writeFile(path, std::string(png.begin(), png.end()), fault)) {
            toolio::report(fault);
            ok = false;
        }
    });
    runQuillmere();
    return ok ? 0 : 1;
}
