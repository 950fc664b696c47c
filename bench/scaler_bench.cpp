// The SDL platform's sharp scaler at 1920 x 1080 (a scale of 1.8, 1440 x 1080 written): a whole
// frame, a frame changed the way the intro changes one (about a third of the 32-pixel chunks: two
// raster bands, a waving band of letters and stars), and an unchanged frame (the idle viewer),
// beside a plain copy of the picture's bytes. Then the intro's own frames, recorded on the headless
// platform, at 1920 x 1080 and at 3840 x 2160 (a scale of 3.6, 2880 x 2160 written), on every SIMD
// path this processor runs.
#include "app/app.h"
#include "platform/headless/headless.h"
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

// Two seconds of the intro loop as the program draws it (15 ms a frame on the headless platform).
constexpr int RecordedFrames = 120;
const std::vector<uint32_t>& introRecording() {
    static const std::vector<uint32_t> frames = [] {
        constexpr int first = 140; // the intro loop runs from about frame 100
        std::vector<uint32_t> all(static_cast<size_t>(SrcW) * SrcH * RecordedFrames);
        headless::reset();
        headless::setCaptureAudio(false);
        headless::setFrameLimit(first + RecordedFrames);
        headless::setFrameHook([&](int frame, const uint32_t* pixels) {
            if (frame >= first && frame < first + RecordedFrames)
                std::memcpy(&all[static_cast<size_t>(frame - first) * SrcW * SrcH], pixels,
                            static_cast<size_t>(SrcW) * SrcH * 4);
        });
        runQuillmere();
        headless::setFrameHook(nullptr);
        return all;
    }();
    return frames;
}

// The recorded frames in order, each scaled as the program's present scales it; the loop back from
// the last to the first is not timed.
void recordedIntro(benchmark::State& state, int outW, int outH) {
    const std::vector<uint32_t>& frames = introRecording();
    std::vector<uint32_t> out(static_cast<size_t>(outW) * outH);
    sharp::Scaler scaler;
    scaler.configure(SrcW, SrcH, 4, 0xFF0000, 0xFF00, 0xFF, sharp::picture(SrcW, SrcH, outW, outH));
    const auto frame = [&](int i) {
        return reinterpret_cast<const uint8_t*>(&frames[static_cast<size_t>(i) * SrcW * SrcH]);
    };
    const auto scale = [&](int i, bool everything) {
        return scaler.scale(frame(i), SrcW * 4, reinterpret_cast<uint8_t*>(out.data()), outW * 4, everything);
    };
    scale(0, true);
    int i = 0;
    size_t rows = 0;
    for (auto _ : state) {
        if (++i == RecordedFrames) {
            state.PauseTiming();
            scale(i = 0, true);
            state.ResumeTiming();
            continue;
        }
        for (const auto& band : scale(i, false))
            rows += static_cast<size_t>(band.second - band.first);
    }
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(recordedIntro, 1920x1080, 1920, 1080)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(recordedIntro, 3840x2160, 3840, 2160)->Unit(benchmark::kMicrosecond);

} // namespace
