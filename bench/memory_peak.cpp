// bench_memory: peak resident size of the headless program after start-up and 1,000 viewer frames,
// and where it grew on the way; then what the SID library's one-time set-up adds on top.
//
// Only core and the headless platform are linked, as in the tests. The headless captures of audio and
// of the last frame are test aids, so they are off; the XM tune is mixed as on a device.
#include "app/app.h"
#include "display/display_window.h"
#include "display/frame_buffer.h"
#include "intro/sid_player.h"
#include "platform/headless/headless.h"

#include <sys/resource.h>

#include <algorithm>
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

// Resident size now, in kilobytes (VmRSS), or 0 when it cannot be read.
long residentKilobytes() {
    long kilobytes = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmRSS: %ld", &kilobytes) == 1) break;
        std::fclose(f);
    }
    return kilobytes;
}

double megabytes(long kilobytes) { return kilobytes / 1024.0; }

} // namespace

int main(int argc, char** argv) {
    const bool quiet = argc > 1 && std::strcmp(argv[1], "--quiet") == 0;
    const long atStart = peakKilobytes(); // the program's code and its libraries
    headless::reset();
    headless::setCaptureAudio(false);
    headless::setKeepLastFrame(false);
    buildProgramTables();
    const long afterTables = peakKilobytes();
    if (!displayOpen("memory", ScreenWidth, ScreenHeight)) return 1;
    const long afterOpen = peakKilobytes();
    startViewer();
    const long afterViewerStart = peakKilobytes();
    for (int frame = 0; frame < ViewerFrames; ++frame)
        runViewerFrame();
    const long peak = peakKilobytes();
    shutDown();
    if (quiet) {
        std::printf("%ld\n", peak);
        return 0;
    }
    std::printf("Peak resident size after start-up and %d viewer frames: %.1f MB; target < %.0f MB: %s\n",
                ViewerFrames, megabytes(peak), TargetMegabytes,
                megabytes(peak) < TargetMegabytes ? "met" : "MISSED");
    std::printf("  on the way: %.1f MB at start, %.1f MB after the start-up tables, %.1f MB with the display "
                "open, %.1f MB after the viewer's start (backgrounds, XM tune 1)\n",
                megabytes(atStart), megabytes(afterTables), megabytes(afterOpen),
                megabytes(afterViewerStart));
    // The program makes one SID machine before its first tune; the library builds its filter
    // tables then and keeps them for the rest of the run. What stays resident is their size (a
    // difference of peaks would hide what shutDown just gave back).
    const long before = residentKilobytes();
    beginSidMachineSetUp();
    awaitSidMachineSetUp();
    const long after = residentKilobytes();
    std::printf(
        "  the SID library's one-time set-up adds %.1f MB (its filter tables, kept to the end): %.1f MB "
        "peak\n",
        megabytes(after - before), megabytes(std::max(peakKilobytes(), peak)));
    return 0;
}
