// The exported site's tune player: one PSID or XM tune at a time, rendered on demand by the page's
// audio worklet, over the browser edition's SID emulation and libxmp.
#include "intro/sid_player_engine.h"

#include <emscripten/emscripten.h>
#include <xmp.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int SampleRate = 44100;
constexpr int SidTune = 1, XmTune = 2;

std::vector<uint8_t> image;
std::unique_ptr<SidEngine> sid;
xmp_context xmp = nullptr;
bool xmpPlaying = false;
std::vector<int16_t> samples;

void stopAll() {
    sid.reset();
    if (xmp && xmpPlaying) {
        xmp_end_player(xmp);
        xmp_release_module(xmp);
    }
    xmpPlaying = false;
}

} // namespace

extern "C" {

// Room for a tune of size bytes, which the page copies in before tuneLoad.
EMSCRIPTEN_KEEPALIVE uint8_t* tuneBuffer(int size) {
    image.assign(static_cast<size_t>(size > 0 ? size : 0), 0);
    return image.data();
}

// Starts the tune in the buffer: kind 1 a PSID file (song counted from 0), 2 an XM module, played
// once through. Returns 1 when it plays, 0 when the library refuses it.
EMSCRIPTEN_KEEPALIVE int tuneLoad(int kind, int song) {
    stopAll();
    if (kind == SidTune) {
        std::string error;
        sid = openSidEngine(image.data(), image.size(), song, error);
        return sid ? 1 : 0;
    }
    if (kind != XmTune) return 0;
    if (!xmp) xmp = xmp_create_context();
    if (!xmp || xmp_load_module_from_memory(xmp, image.data(), static_cast<long>(image.size())) != 0)
        return 0;
    if (xmp_start_player(xmp, SampleRate, 0) != 0) {
        xmp_release_module(xmp);
        return 0;
    }
    xmpPlaying = true;
    return 1;
}

// Renders frames frames of the playing tune into left and right (-1..1); returns how many came, fewer
// when the tune has ended.
EMSCRIPTEN_KEEPALIVE int tuneRender(float* left, float* right, int frames) {
    if (frames <= 0) return 0;
    constexpr float Scale = 1.0f / 32768.0f;
    if (sid) {
        samples.resize(static_cast<size_t>(frames));
        const int got = sid->render(samples.data(), frames);
        for (int i = 0; i < got; ++i)
            left[i] = right[i] = samples[static_cast<size_t>(i)] * Scale;
        return got;
    }
    if (!xmpPlaying) return 0;
    samples.resize(static_cast<size_t>(frames) * 2);
    // One pass through the module: the loop count reaching 1 is its end.
    if (xmp_play_buffer(xmp, samples.data(), frames * 4, 1) != 0) {
        stopAll();
        return 0;
    }
    for (int i = 0; i < frames; ++i) {
        left[i] = samples[2 * static_cast<size_t>(i)] * Scale;
        right[i] = samples[2 * static_cast<size_t>(i) + 1] * Scale;
    }
    return frames;
}

EMSCRIPTEN_KEEPALIVE void tuneStop() { stopAll(); }

} // extern "C"
