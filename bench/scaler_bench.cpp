// The SDL platform's sharp scaler at 1920 x 1080 (a scale of 1.8, 1440 x 1080 written): a whole
// frame, a frame changed the way the intro changes one (about a third of the 32-pixel chunks: two
// raster bands, a waving band of letters and stars), and an unchanged frame (the idle viewer),
// beside a plain copy of the picture's bytes.
#include "platform/sdl/sharp_scaler.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int SrcW = 800;
constexpr int SrcH = 600;
constexpr int OutW = 1920;
constexpr int OutH = 1080;

struct Setup {
    Setup() : frame(static_cast<size_t>(SrcW) * SrcH), out(static_cast<size_t>(OutW) * OutH) {
        std::mt19937 random(38);
        for (uint32_t& v : frame)
            v = static_cast<uint32_t>(random()) & 0xFFFFFF;
        scaler.configure(SrcW, SrcH, 4, 0xFF0000, 0xFF00, 0xFF, sharp::picture(SrcW, SrcH, OutW, OutH));
        scale(true);
    }
    void scale(bool everything) {
        benchmark::DoNotOptimize(scaler.scale(reinterpret_cast<const uint8_t*>(frame.data()), SrcW * 4,
                                              reinterpret_cast<uint8_t*>(out.data()), OutW * 4, everything));
    }
    // One frame's worth of the intro's changes, different every call.
    void introChanges(int step) {
        std::mt19937 random(static_cast<unsigned>(step));
        for (int band : {0, 360})
            for (int y = band; y < band + 60; ++y)
                for (int x = 0; x < SrcW; ++x)
                    frame[static_cast<size_t>(y) * SrcW + x] ^= 0x010101;
        for (int y = 100; y < 340; ++y)
            for (int x = (y * 3 + step) % 64; x < SrcW; x += 96)
                frame[static_cast<size_t>(y) * SrcW + x] ^= 0x404040;
        for (int i = 0; i < 400; ++i)
            frame[random() % frame.size()] ^= 0x808080;
    }
    sharp::Scaler scaler;
    std::vector<uint32_t> frame;
    std::vector<uint32_t> out;
};

void copyPicture(benchmark::State& state) {
    std::vector<uint8_t> from(static_cast<size_t>(1440) * OutH * 4, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
}

void wholeFrame(benchmark::State& state) {
    Setup s;
    for (auto _ : state)
        s.scale(true);
}

void introFrame(benchmark::State& state) {
    Setup s;
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.introChanges(++step);
        state.ResumeTiming();
        s.scale(false);
    }
}

void unchangedFrame(benchmark::State& state) {
    Setup s;
    for (auto _ : state)
        s.scale(false);
}

BENCHMARK(copyPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(wholeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(introFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(unchangedFrame)->Unit(benchmark::kMicrosecond);

} // namespace
