// Row converters on a whole 800 x 600 frame, against a plain copy of the same bytes and against
// SDL_ConvertPixels into the same layout; prints the ratios and whether the targets hold.
#include "display/frame_buffer.h"
#include "display/pixel_convert.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One output format as both sides know it; the name also becomes part of the benchmark names under
// which the summary finds its results.
struct Layout {
    const char* name;
    int bytesPerPixel;
    RowConverter converter;
    Uint32 sdlFormat; // the same memory layout in SDL's names
};

// The 24-bit names look crossed because SDL names those formats by byte order in memory and the
// packed ones from the high bits down: 0xRRGGBB stored low byte first is B, G, R, which is Rgb24
// here and BGR24 in SDL.
const Layout Layouts[] = {
    {"Rgb32", 4, convertRgb32, SDL_PIXELFORMAT_RGB888},
    {"Bgr32", 4, convertBgr32, SDL_PIXELFORMAT_BGR888},
    {"Rgb24", 3, convertRgb24, SDL_PIXELFORMAT_BGR24},
    {"Bgr24", 3, convertBgr24, SDL_PIXELFORMAT_RGB24},
    {"Rgb565", 2, convertRgb565, SDL_PIXELFORMAT_RGB565},
    {"Bgr565", 2, convertBgr565, SDL_PIXELFORMAT_BGR565},
    {"Rgb555", 2, convertRgb555, SDL_PIXELFORMAT_RGB555},
    {"Bgr555", 2, convertBgr555, SDL_PIXELFORMAT_BGR555},
};

const char* pathName(ConvertPath p) {
    switch (p) {
    case ConvertPath::Plain: return "plain";
    case ConvertPath::Sse2: return "sse2";
    case ConvertPath::Avx2: return "avx2";
    }
    // Reached only by a value outside the enumerators; with no default case, a compiler can warn
    // when a new path lacks a name.
    return "?";
}

std::vector<uint32_t> frame(ScreenPixels);
// Sized for the widest layout, four bytes a pixel, so the same buffer holds the output of every
// converter.
std::vector<uint8_t> surface(static_cast<size_t>(ScreenPixels) * 4);

void fillFrame() {
    // The fixed seed gives the same picture on every run, and the mask keeps the top byte zero, as
    // in 0x00RRGGBB.
    std::mt19937 random(38);
    for (uint32_t& v : frame)
        v = static_cast<uint32_t>(random()) & 0xFFFFFF;
}

void copyFrame(benchmark::State& state) {
    for (auto _ : state) {
        // Copies the source size, 1,920,000 bytes, which is the yardstick for the narrower layouts
        // too, although a 16-bit one writes only half as much.
        std::memcpy(surface.data(), frame.data(), frame.size() * 4);
        benchmark::ClobberMemory();
    }
}

// As the display does it: one converter call per row, rows a pitch apart.
void convertFrame(benchmark::State& state, ConvertPath path, const Layout& l) {
    // The path is chosen outside the timed loop and applies to the converter calls below.
    initPixelConvert(path);
    int pitch = ScreenWidth * l.bytesPerPixel;
    for (auto _ : state) {
        for (int r = 0; r < ScreenHeight; ++r)
            l.converter(frame.data() + r * ScreenWidth, surface.data() + static_cast<size_t>(r) * pitch,
                        ScreenWidth);
        benchmark::ClobberMemory();
    }
    // Called without a path so that the one forced above does not stay in force after this
    // benchmark.
    initPixelConvert();
}

void sdlConvertFrame(benchmark::State& state, const Layout& l) {
    int pitch = ScreenWidth * l.bytesPerPixel;
    for (auto _ : state) {
        // SDL gets the whole frame in one call. After a failure the loop has to be left at once,
        // and ReportRuns then ignores the run because its error flag is set.
        if (SDL_ConvertPixels(ScreenWidth, ScreenHeight, SDL_PIXELFORMAT_RGB888, frame.data(),
                              ScreenWidth * 4, l.sdlFormat, surface.data(), pitch) != 0) {
            state.SkipWithError(SDL_GetError());
            break;
        }
        benchmark::ClobberMemory();
    }
}

// Keeps the fastest repetition of every benchmark, in seconds per frame, for the summary: the
// fastest is the least disturbed by whatever else the machine runs.
class Collector : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> seconds;
    Collector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        // Only the "min" aggregate that configure adds is kept. Its time is in the unit set there,
        // so 480 microseconds is stored as 0.00048 seconds, under the name given at registration.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min" && !run.error_occurred)
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime() * 1e-6; // all in microseconds
        // The base class still has to print the usual table.
        ConsoleReporter::ReportRuns(runs);
    }
};

// An empty list gives 0, since there would be no element to dereference.
double fastest(const std::vector<double>& v) {
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

// Shared by all the benchmarks here: ReportRuns relies on both the microsecond unit and the
// statistic's name, so a change to either must be made there as well.
void configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", fastest);
}

// Builds the key for registration and for the summary's lookup alike, for example
// "convert/sse2/Rgb565"; if the two differed, the row would vanish from the summary.
std::string convertName(ConvertPath p, const Layout& l) {
    return std::string("convert/") + pathName(p) + "/" + l.name;
}
std::string sdlName(const Layout& l) { return std::string("SDL_ConvertPixels/") + l.name; }

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    fillFrame();
    const ConvertPath paths[] = {ConvertPath::Plain, ConvertPath::Sse2, ConvertPath::Avx2};
    configure(benchmark::RegisterBenchmark("memcpy", copyFrame));
    for (ConvertPath p : paths) {
        // A path this processor cannot run is never registered, and the summary passes over it
        // because its names have no result.
        if (!convertPathRuns(p)) continue;
        for (const Layout& l : Layouts)
            configure(benchmark::RegisterBenchmark(convertName(p, l).c_str(), convertFrame, p, l));
    }
    for (const Layout& l : Layouts)
        configure(benchmark::RegisterBenchmark(sdlName(l).c_str(), sdlConvertFrame, l));

    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    // The copy's time divides every other figure, so there can be no summary without it.
    auto found = collector.seconds.find("memcpy");
    if (found == collector.seconds.end()) return 0; // filtered out: no summary
    double copy = found->second;
    ConvertPath used = widestConvertPath();
    std::printf("\nFastest of 5 repetitions. One 800 x 600 frame; memcpy of its %d bytes takes %.1f us. The "
                "program uses the %s path.\n",
                ScreenPixels * 4, copy * 1e6, pathName(used));
    std::printf("%-8s %-6s %10s %9s %9s  %s\n", "layout", "path", "us/frame", "x memcpy", "SDL/ours",
                "targets");
    bool allMet = true;
    for (ConvertPath p : paths) {
        for (const Layout& l : Layouts) {
            auto c = collector.seconds.find(convertName(p, l));
            if (c == collector.seconds.end()) continue;
            auto s = collector.seconds.find(sdlName(l));
            // With a copy of 200 us, a converter at 240 us and SDL at 1500 us, the ratios are 1.2
            // and 6.25, and a 16-bit layout meets both targets.
            double vsCopy = c->second / copy;
            double vsSdl = s == collector.seconds.end() ? 0.0 : s->second / c->second;
            // Every converter within 1.3 x the copy; the 16-bit ones at least 5 x faster than SDL.
            bool copyMet = vsCopy <= 1.3;
            // The 24- and 32-bit layouts pass this test automatically; their SDL ratio is printed
            // but not judged.
            bool sdlMet = l.bytesPerPixel != 2 || vsSdl >= 5.0;
            std::string verdict = "";
            // Only the path the program would use on this machine is judged; rows for the other
            // paths are printed with an empty verdict and leave allMet alone.
            if (p == used) {
                verdict = std::string(copyMet ? "<=1.3x copy: met" : "<=1.3x copy: MISSED") +
                          (l.bytesPerPixel == 2 ? (sdlMet ? ", >=5x SDL: met" : ", >=5x SDL: MISSED") : "");
                allMet = allMet && copyMet && sdlMet;
            }
            std::printf("%-8s %-6s %10.1f %9.2f %9.2f  %s\n", l.name, pathName(p), c->second * 1e6, vsCopy,
                        vsSdl, verdict.c_str());
        }
    }
    // A missed target shows only in this text; the exit status is 0 either way.
    std::printf("Targets on the %s path: %s\n", pathName(used), allMet ? "all met" : "NOT all met");
    return 0;
}
