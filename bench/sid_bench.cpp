// Cost of the SID work: a refill on the audio thread and a tune switch on the main thread.
//
// A refill (eight frames, 7,056 samples) must finish well inside the 160 ms the other buffer plays,
// and inside the device's own buffer, since it runs in the device callback. A tune switch makes a
// fresh machine and loads the tune on the main thread; the buffers render on the audio thread
// (bench_sdl_sid_switch measures the switch over SDL's real audio device).
#include "intro/sid_player.h"
#include "intro/sid_tunes.h"
#include "platform/headless/headless.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void startHeadless() {
    initSidPlayer();
    headless::reset();
    headless::setAutoPullAudio(false);
    initSidTunes();
}

// Each pass hands out one whole buffer, which refills exactly one.
void BM_RefillOneBuffer(benchmark::State& state) {
    startHeadless();
    selectSidTune(static_cast<int>(state.range(0)));
    const int stream = headless::streamsOpened() - 1;
    std::vector<int16_t> out;
    out.reserve(SidBufferSamples);
    for (auto _ : state) {
        out.clear();
        headless::pullAudio(stream, SidBufferSamples, &out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * SidBufferSamples);
    initSidPlayer();
}
BENCHMARK(BM_RefillOneBuffer)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// F-key press: stop, a fresh machine, load, open the stream (the headless stream costs nothing).
void BM_SelectTune(benchmark::State& state) {
    startHeadless();
    for (auto _ : state)
        selectSidTune(10);
    initSidPlayer();
}
BENCHMARK(BM_SelectTune)->Unit(benchmark::kMillisecond);

} // namespace
