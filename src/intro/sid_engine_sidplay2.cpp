// The SID player's emulation over libsidplay2 with reSID (PAL, 6581, mono 44,100 Hz, sampled
// through reSID's resampling filter: see cmake/web/resid-resample.py), in the browser and Windows
// editions; it needs no set-up of its own before the first tune.
#include "intro/sid_player.h"
#include "intro/sid_player_engine.h"

#include <sidplay/SidTune.h>
#include <sidplay/builders/resid.h>
#include <sidplay/sidplay2.h>

#include <cmath>

// The browser edition has one thread: the audio graph's fill runs between the program's yields.
// Windows has an audio thread, as the Linux desktop has.
#ifdef __EMSCRIPTEN__
const bool SidStartRendersBuffers = true;
#else
const bool SidStartRendersBuffers = false;
#endif

namespace {

// 10^(-5.7 / 20).
constexpr double LevelToDesktop = 0.5188;

struct WebEngine final : SidEngine {
    sidplay2 player;
    ReSIDBuilder sids{"quillmere"};
    std::unique_ptr<SidTune> tune;

    // Empty on success, otherwise the library's reason.
    std::string open(const uint8_t* image, size_t length, int subtune) {
        sids.create(1);
        if (!sids) return sids.error();
        sids.filter(true);
        sids.sampling(SidSampleRate);
        tune = std::make_unique<SidTune>(image, static_cast<uint_least32_t>(length));
        if (!*tune) return tune->getInfo().statusString;
        // The library counts songs from 1 and takes 0 as "the file's start song".
        tune->selectSong(static_cast<uint_least16_t>(subtune + 1));
        if (player.load(tune.get()) < 0) return player.error();
        sid2_config_t config = player.config();
        config.frequency = SidSampleRate;
        config.playback = sid2_mono;
        config.precision = 16;
        config.sampleFormat = SID2_LITTLE_SIGNED;
        config.clockDefault = SID2_CLOCK_PAL;
        config.clockSpeed = SID2_CLOCK_PAL;
        config.clockForced = true;
        config.sidDefault = SID2_MOS6581;
        config.sidModel = SID2_MOS6581;
        config.environment = sid2_envR;
        config.optimisation = 0;
        config.powerOnDelay = 0; // a fixed delay: the same tune starts the same way every time
        config.sidEmulation = &sids;
        if (player.config(config) < 0) return player.error();
        return {};
    }

    // The library counts in bytes. Its reSID comes out 5.7 dB louder than the desktop's reSIDfp over
    // the twelve tunes (tests/web/sid_level_test.sh): brought down to the same level.
    int render(int16_t* out, int count) override {
        const uint_least32_t bytes = static_cast<uint_least32_t>(count) * sizeof(int16_t);
        const int made = static_cast<int>(player.play(out, bytes) / sizeof(int16_t));
        for (int i = 0; i < made; ++i)
            out[i] = static_cast<int16_t>(std::lrint(out[i] * LevelToDesktop));
        return made;
    }
};

} // namespace

std::unique_ptr<SidEngine> openSidEngine(const uint8_t* image, size_t length, int subtune,
                                         std::string& error) {
    auto engine = std::make_unique<WebEngine>();
    error = engine->open(image, length, subtune);
    if (!error.empty()) return nullptr;
    return engine;
}

void beginSidMachineSetUp() {}
void awaitSidMachineSetUp() {}
