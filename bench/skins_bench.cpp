// Cost of the per-frame background copy and of rendering both backgrounds when the viewer starts.
#include "display/frame_buffer.h"
#include "display/skins.h"

#include <benchmark/benchmark.h>

namespace {

void BM_RestoreBackground(benchmark::State& state) {
    initSkins();
    // Both backgrounds are rendered before timing starts, so the loop measures choosing and
    // restoring only.
    renderSkinBackgrounds(0, 0, 799, 599, 0, 0);
    int frame = 0;
    for (auto _ : state) {
        // The skin changes every 64 passes: 0 to 63 use grunge, 64 to 127 carbon, then grunge
        // again.
        chooseSkin((frame++ / 64) % 2 ? SkinCarbon : SkinGrunge);
        restoreBackground();
        benchmark::DoNotOptimize(screenBuffer.pixels[ScreenPixels - 1]);
    }
    // Counts one full screen buffer a pass, which lets the library report a throughput beside the
    // time.
    state.SetBytesProcessed(state.iterations() * int64_t(sizeof screenBuffer.pixels));
}
BENCHMARK(BM_RestoreBackground);

void BM_RenderSkinBackgrounds(benchmark::State& state) {
    initSkins();
    for (auto _ : state) {
        renderSkinBackgrounds(0, 0, 799, 599, 0, 0);
        benchmark::DoNotOptimize(skinState.carbonPicture.background.pixels[0]);
    }
}
BENCHMARK(BM_RenderSkinBackgrounds);

void BM_DecodeSkinPictures(benchmark::State& state) {
    // Set-up stays outside the loop, so only the repeated decoding is timed.
    initSkins();
    for (auto _ : state) {
        decodeSkinPictures();
        benchmark::DoNotOptimize(skinState.carbonPicture.image[0]);
    }
}
BENCHMARK(BM_DecodeSkinPictures);

} // namespace
