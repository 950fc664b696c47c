// Every hot path beside its reference measured in the same run, with its target and whether it holds.
//
// References: memcpy of the bytes a path must move at least (a viewer frame: the 1.92 MB background copy
// plus the 1.92 MB conversion), libxmp rendering the tune on its own, libsidplayfp rendering the SID
// tune on its own with the same settings.
// Each figure is the median of nine repetitions, interleaved with those of the other figures.
#include "app/app.h"
#include "chrome/transitions.h"
#include "content/issue_content.h"
#include "content/prepared_page.h"
#include "display/display_window.h"
#include "display/frame_buffer.h"
#include "intro/backdrop.h"
#include "intro/big_font.h"
#include "intro/intro.h"
#include "intro/sid_emulation.h"
#include "intro/sid_player.h"
#include "intro/sid_tunes.h"
#include "music/module_player.h"
#include "music/music.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "viewer/viewer_clock.h"

#include <benchmark/benchmark.h>
#include <sidplayfp/SidConfig.h>
#include <sidplayfp/SidTune.h>
#include <sidplayfp/builders/residfp.h>
#include <sidplayfp/sidplayfp.h>
#include <unistd.h>
#include <xmp.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Repetitions = 9;
constexpr size_t FrameBytes = 2 * sizeof(FrameBuffer::pixels); // 3.84 MB
constexpr int IntroWarmUpFrames = 700;                         // the scroller's leading spaces pass
constexpr int TransitionFramesPerRun = 150;                    // closing and opening, 75 each
constexpr int MixedBlocks = 510; // 10 s handed over, plus the ten blocks the player mixes ahead

std::vector<uint8_t> copySource(FrameBytes, 1), copyTarget(FrameBytes);

void copyBytes(benchmark::State& state, size_t bytes) {
    for (auto _ : state) {
        std::memcpy(copyTarget.data(), copySource.data(), bytes);
        benchmark::ClobberMemory();
    }
}

// The viewer as the program enters it after the intro, on page `page`, with tune 1 heard for a second
// so the analyzer has notes, and the pointer over the page text. Presenting converts into the headless
// surface (32-bit XRGB: the layout of the usual desktop) and keeps nothing else.
void enterViewer(int page) {
    headless::reset();
    headless::setAutoPullAudio(false);
    headless::setCaptureAudio(false);
    headless::setKeepLastFrame(false);
    buildProgramTables();
    displayOpen("bench", ScreenWidth, ScreenHeight);
    startViewer();
    headless::pullAudio(headless::streamsOpened() - 1, ModulePlayer::Rate);
    headless::mouseMove(0, 600, 400);
    if (page != 11) preparePage(page);
}

void leaveViewer() { shutDown(); }

void viewerFrame(benchmark::State& state, int page) {
    enterViewer(page);
    for (auto _ : state)
        runViewerFrame();
    leaveViewer();
}

// A page opening's 150 transition frames; the summary divides by 150.
void transitionFrames(benchmark::State& state, int page) {
    enterViewer(page);
    for (auto _ : state) {
        closingTransition();
        openingTransition();
    }
    leaveViewer();
}

// The intro loop as runIntro enters it, run on until the scroller's letters are on the screen.
void introFrames(benchmark::State& state) {
    headless::reset();
    headless::setAutoPullAudio(false);
    headless::setCaptureAudio(false);
    headless::setKeepLastFrame(false);
    buildProgramTables();
    displayOpen("bench", ScreenWidth, ScreenHeight);
    prepareIntroFont();
    initStars();
    platform::seedRandom(platform::clockSeconds());
    bigFont.scrollPauseUntil = platform::clockSeconds();
    startFirstSidTune();
    for (int frame = 0; frame < IntroWarmUpFrames; ++frame)
        introFrame();
    for (auto _ : state)
        introFrame();
    sidPlayer.stop();
    displayClose();
}

int longestPage() {
    fillIssuePages();
    int longest = 1, lines = -1;
    for (int page = 1; page <= IssuePageCount; ++page) {
        preparePage(page);
        if (preparedPage.lineCount > lines) lines = preparedPage.lineCount, longest = page;
    }
    return longest;
}

void preparation(benchmark::State& state, int page) {
    fillIssuePages();
    for (auto _ : state) {
        preparePage(page);
        benchmark::DoNotOptimize(preparedPage.lineCount);
    }
}

void startUp(benchmark::State& state) {
    headless::reset();
    for (auto _ : state) {
        buildProgramTables();
        benchmark::ClobberMemory();
    }
}

// The module player as the device drives it: ten seconds handed over from the start of tune 1.
void modulePlayerMixing(benchmark::State& state) {
    headless::reset();
    headless::setAutoPullAudio(false);
    headless::setCaptureAudio(false);
    initMusic();
    startTune(1);
    for (auto _ : state) {
        modulePlayer.play();
        headless::pullAudio(headless::streamsOpened() - 1,
                            (MixedBlocks - ModulePlayer::AheadBlocks) * ModulePlayer::BlockFrames);
    }
    stopMusic();
}

// libxmp on its own: the same tune, the same blocks, from the start.
void libxmpRendering(benchmark::State& state) {
    initMusic();
    const EmbeddedTune& tune = embeddedTune(1);
    xmp_context context = xmp_create_context();
    if (xmp_load_module_from_memory(context, tune.bytes, static_cast<long>(tune.size)) != 0) {
        state.SkipWithError("libxmp cannot load tune 1");
        xmp_free_context(context);
        return;
    }
    std::vector<int16_t> block(ModulePlayer::BlockFrames * 2);
    for (auto _ : state) {
        xmp_start_player(context, ModulePlayer::Rate, 0);
        for (int b = 0; b < MixedBlocks; ++b)
            xmp_play_buffer(context, block.data(), ModulePlayer::BlockFrames * 4, 0);
        benchmark::DoNotOptimize(block.data());
        xmp_end_player(context);
    }
    xmp_release_module(context);
    xmp_free_context(context);
}

// One refill: handing out a whole buffer makes the player render the next eight frames.
void sidRefill(benchmark::State& state, int tune) {
    initSidPlayer();
    headless::reset();
    headless::setAutoPullAudio(false);
    headless::setCaptureAudio(false);
    initSidTunes();
    selectSidTune(tune);
    const int stream = headless::streamsOpened() - 1;
    for (auto _ : state)
        headless::pullAudio(stream, SidBufferSamples);
    initSidPlayer();
}

// The reference of a refill: the library alone rendering the same tune for as long, set up as the
// player sets it up (sid_emulation.h), with no buffers, locks or threads of ours around it.
void sidLibraryRender(benchmark::State& state, int tune) {
    initSidTunes();
    sidplayfp player;
    ReSIDfpBuilder sids{"bench"};
    sids.create(sidemu::SidCount);
    SidConfig config = player.config();
    sidemu::configure(config, &sids);
    SidTune psid(sidTunes.table.bytes[tune], static_cast<uint_least32_t>(sidTunes.table.lengths[tune]));
    psid.selectSong(1);
    if (!player.config(config) || !psid.getStatus() || !player.load(&psid)) {
        state.SkipWithError("the library refused the tune");
        return;
    }
    std::vector<int16_t> out(SidBufferSamples);
    for (auto _ : state) {
        player.play(out.data(), static_cast<uint_least32_t>(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
}

// Medians of the repetitions, in seconds of processor time per iteration: on a shared machine the
// time the program waits for a processor is not its own cost.
class Collector : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> seconds;
    Collector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                seconds[run.run_name.function_name] = run.GetAdjustedCPUTime() * 1e-6; // microseconds
        ConsoleReporter::ReportRuns(runs);
    }
    bool has(const std::string& name) const { return seconds.count(name) != 0; }
    double at(const std::string& name) const { return seconds.at(name); }
};

template <class... Args>
void add(const std::string& name, void (*fn)(benchmark::State&, Args...), Args... args) {
    benchmark::RegisterBenchmark(name.c_str(), fn, args...)
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.25)
        ->Repetitions(Repetitions)
        ->ReportAggregatesOnly(true);
}

// Peak resident size in kilobytes from bench_memory next to this program, or -1.
long peakResidentKilobytes(const char* self) {
    std::string dir = self;
    const size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : dir.substr(0, slash);
    FILE* pipe = popen(("\"" + dir + "/bench_memory\" --quiet").c_str(), "r");
    if (!pipe) return -1;
    long kilobytes = -1;
    if (std::fscanf(pipe, "%ld", &kilobytes) != 1) kilobytes = -1;
    pclose(pipe);
    return kilobytes;
}

struct Verdicts {
    bool all = true;
    void row(const char* figure, double value, const char* unit, const char* against, double ratio,
             const std::string& target, bool met) {
        all = all && met;
        if (ratio > 0)
            std::printf("%-42s %10.1f %-3s %-26s %6.2f  %-24s %s\n", figure, value, unit, against, ratio,
                        target.c_str(), met ? "met" : "MISSED");
        else
            std::printf("%-42s %10.1f %-3s %-26s %6s  %-24s %s\n", figure, value, unit, against, "",
                        target.c_str(), met ? "met" : "MISSED");
    }
};

} // namespace

int main(int argc, char** argv) {
    // Repetitions of the figures compared with each other run interleaved, so a burst of load on a
    // shared machine falls on all of them rather than on one.
    std::vector<char*> args(argv, argv + argc);
    bool interleavingGiven = false;
    for (char* a : args)
        interleavingGiven = interleavingGiven || std::strstr(a, "random_interleaving") != nullptr;
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!interleavingGiven) args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    const int longest = longestPage();
    const std::string prepareName = "preparePage/page" + std::to_string(longest);

    add("memcpy/3.84MB", copyBytes, FrameBytes);
    add("memcpy/preparedPage", copyBytes, sizeof(PreparedPage));
    add("viewerFrame/page4", viewerFrame, 4);
    add("viewerFrame/page11", viewerFrame, 11);
    add("transition/page4", transitionFrames, 4);
    add("introFrame", introFrames);
    add(prepareName, preparation, longest);
    add("startUp", startUp);
    add("xm/modulePlayer", modulePlayerMixing);
    add("xm/libxmp", libxmpRendering);
    for (int tune = 1; tune <= SidTuneCount; ++tune)
        add("sidRefill/tune" + std::to_string(tune), sidRefill, tune);
    for (int tune = 1; tune <= SidTuneCount; ++tune)
        add("sidLibrary/tune" + std::to_string(tune), sidLibraryRender, tune);

    Collector c;
    benchmark::RunSpecifiedBenchmarks(&c);
    benchmark::Shutdown();
    if (!c.has("memcpy/3.84MB")) return 0; // filtered: no summary

    const double copy = c.at("memcpy/3.84MB");
    std::printf("\nMedians of %d interleaved repetitions. memcpy of 3.84 MB: %.1f us; of the prepared page "
                "(%zu bytes): "
                "%.1f us.\n",
                Repetitions, copy * 1e6, sizeof(PreparedPage),
                c.has("memcpy/preparedPage") ? c.at("memcpy/preparedPage") * 1e6 : 0.0);
    std::printf("%-42s %14s %-26s %6s  %-24s %s\n", "figure", "median", "reference", "ratio", "target",
                "verdict");
    Verdicts v;
    for (int page : {4, 11}) {
        const std::string name = "viewerFrame/page" + std::to_string(page);
        if (!c.has(name)) continue;
        const double t = c.at(name);
        v.row(("viewer frame, page " + std::to_string(page)).c_str(), t * 1e6, "us", "memcpy 3.84 MB",
              t / copy, "<= 3 x memcpy", t / copy <= 3.0);
    }
    if (c.has("introFrame")) {
        const double t = c.at("introFrame");
        v.row("intro frame", t * 1e6, "us", "memcpy 3.84 MB", t / copy, "<= 5 x memcpy", t / copy <= 5.0);
    }
    if (c.has("transition/page4") && c.has("viewerFrame/page4")) {
        const double t = c.at("transition/page4") / TransitionFramesPerRun;
        const double viewer = c.at("viewerFrame/page4");
        v.row("transition frame, page 4", t * 1e6, "us", "viewer frame, page 4", t / viewer,
              "<= 1.2 x viewer frame", t / viewer <= 1.2);
    }
    if (c.has(prepareName) && c.has("memcpy/preparedPage")) {
        const double t = c.at(prepareName);
        const double ref = c.at("memcpy/preparedPage");
        v.row(("preparePage, longest (page " + std::to_string(longest) + ")").c_str(), t * 1e6, "us",
              "memcpy of prepared page", t / ref, "< 1 ms, <= 10 x memcpy", t < 1e-3 && t / ref <= 10.0);
    }
    if (c.has("startUp")) {
        const double t = c.at("startUp");
        v.row("start-up before the display opens", t * 1e3, "ms", "", 0, "< 20 ms", t < 20e-3);
    }
    if (c.has("xm/modulePlayer") && c.has("xm/libxmp")) {
        const double t = c.at("xm/modulePlayer");
        const double ref = c.at("xm/libxmp");
        v.row("module player, tune 1, 10 s", t * 1e3, "ms", "libxmp alone, same blocks", t / ref,
              "<= 1.15 x libxmp", t / ref <= 1.15);
    }
    // The refill against the library's own render of the same tune: a loaded machine slows both.
    double worst = 0, worstRef = 0;
    int worstTune = 0;
    for (int tune = 1; tune <= SidTuneCount; ++tune) {
        const std::string name = "sidRefill/tune" + std::to_string(tune);
        const std::string ref = "sidLibrary/tune" + std::to_string(tune);
        if (!c.has(name) || !c.has(ref) || c.at(ref) <= 0) continue;
        if (!worstTune || c.at(name) / c.at(ref) > worst / worstRef)
            worst = c.at(name), worstRef = c.at(ref), worstTune = tune;
    }
    if (worstTune)
        v.row(("SID refill of 8 frames, worst (tune " + std::to_string(worstTune) + ")").c_str(), worst * 1e3,
              "ms", "library alone, same tune", worst / worstRef, "<= 1.15 x library",
              worst / worstRef <= 1.15);
    const long peak = peakResidentKilobytes(argv[0]);
    if (peak > 0)
        v.row("peak RSS, start-up + 1,000 frames", peak / 1024.0, "MB", "", 0, "< 32 MB",
              peak / 1024.0 < 32.0);
    else
        std::printf("peak RSS: bench_memory did not run\n");
    std::printf("Targets of the figures above: %s\n", v.all ? "all met" : "NOT all met");
    return 0;
}
