// Cost of the music work per block and per frame: mixing on the audio thread, the analyzer's feed.
//
// A block of 884 frames is 20 ms of sound; mixing one must take a small part of that on the device
// thread. The analyzer runs once per viewer frame on the main thread.
#include "chrome/analyzer.h"
#include "display/frame_buffer.h"
#include "music/module_player.h"
#include "music/music.h"
#include "platform/headless/headless.h"

#include <benchmark/benchmark.h>

namespace {

void startHeadlessTune(int n) {
    initMusic();
    headless::reset();
    headless::setAutoPullAudio(false);
    startTune(n);
}

// The device callback handing over one block's worth of frames, mixing as it goes.
void BM_FillOneBlock(benchmark::State& state) {
    startHeadlessTune(static_cast<int>(state.range(0)));
    const int stream = headless::streamsOpened() - 1;
    std::vector<int16_t> out;
    out.reserve(ModulePlayer::BlockFrames * 2);
    for (auto _ : state) {
        out.clear();
        headless::pullAudio(stream, ModulePlayer::BlockFrames, &out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(std::to_string(musicState.channelCount) + " channels");
    stopMusic();
}
BENCHMARK(BM_FillOneBlock)->Arg(1)->Arg(2);

// One viewer frame's analyzer: noteAt for every channel, then 40 bars drawn.
void BM_AnalyzerFrame(benchmark::State& state) {
    startHeadlessTune(1);
    headless::pullAudio(headless::streamsOpened() - 1, 44100);
    initAnalyzer();
    for (auto _ : state) {
        analyzerFrame();
        benchmark::DoNotOptimize(screenBuffer.pixels[140 * ScreenWidth + 200]);
    }
    stopMusic();
}
BENCHMARK(BM_AnalyzerFrame);

// Switching tunes: stop, release, parse the module, open the stream.
void BM_StartTune(benchmark::State& state) {
    startHeadlessTune(1);
    for (auto _ : state)
        startTune(1);
    stopMusic();
}
BENCHMARK(BM_StartTune);

} // namespace
