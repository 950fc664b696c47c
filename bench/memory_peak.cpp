// bench_memory: peak resident size of the headless program after start-up and 1,000 viewer frames.
//
// Only core and the headless platform are linked, as in the tests. The headless captures of audio and
// of the last frame are test aids, so they are off; the XM tune is mixed as on a device.
#include "app/app.h"
#include "display/display_window.h"
#include "display/frame_buffer.h"
#include "platform/headless/headless.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int ViewerFrames = 1000;
constexpr double TargetMegabytes = 32.0;

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // kilobytes on Linux
}

} // namespace

int main(int argc, char** argv) {
    const bool quiet = argc > 1 && std::strcmp(argv[1], "--quiet") == 0;
    headless::reset();
    headless::setCaptureAudio(false);
    headless::setKeepLastFrame(false);
    buildProgramTables();
    if (!displayOpen("memory", ScreenWidth, ScreenHeight)) return 1;
    startViewer();
    for (int frame = 0; frame < ViewerFrames; ++frame)
        runViewerFrame();
    const long peak = peakKilobytes();
    shutDown();
    const double megabytes = peak / 1024.0;
    if (quiet) {
        std::printf("%ld\n", peak);
    } else {
        std::printf("Peak resident size after start-up and %d viewer frames: %.1f MB; target < %.0f MB: %s\n",
                    ViewerFrames, megabytes, TargetMegabytes, megabytes < TargetMegabytes ? "met" : "MISSED");
    }
    return 0;
}
