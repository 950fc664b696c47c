// The intro's C64 tune player for the browser edition, over libsidplay2 with reSID (PAL, 6581),
// rendering two 160 ms buffers ahead of the audio graph.
//
// The browser edition has one thread: the audio graph's fill runs between the program's yields,
// never inside start or stop, so the locks here are only taken to keep the desktop's contract.
#include "intro/sid_player.h"

#include "platform/platform.h"

#include <sidplay/SidTune.h>
#include <sidplay/builders/resid.h>
#include <sidplay/sidplay2.h>

#include <algorithm>
#include <cstring>
#include <string>

SidPlayer sidPlayer;

// One emulated machine with its SID and the loaded tune; made afresh for every start, so each tune
// begins on a machine just switched on.
struct SidEngine {
    sidplay2 machine;
    ReSIDBuilder sids{"quillmere"};
    std::unique_ptr<SidTune> tune;
    bool failed = false; // a render came back short: the rest of the tune is silence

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
        if (machine.load(tune.get()) < 0) return machine.error();
        sid2_config_t config = machine.config();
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
        if (machine.config(config) < 0) return machine.error();
        return {};
    }

    // Renders count 16-bit samples; returns how many came.
    uint_least32_t play(int16_t* out, int count) {
        uint_least32_t bytes = static_cast<uint_least32_t>(count) * sizeof(int16_t);
        return machine.play(out, bytes) / sizeof(int16_t);
    }
};

SidPlayer::SidPlayer() = default;
// At exit the platform may already be gone: nothing is closed here (the intro stops the player).
SidPlayer::~SidPlayer() = default;

void SidPlayer::start(const uint8_t* image, size_t length, int subtune) {
    stop();
    if (!image || length == 0 || length > 0xFFFFFFFFu) {
        platform::messageBox("Error", "no tune data");
        return;
    }

    std::string error;
    platform::AudioStream* opened =
        platform::audioOpen(SidSampleRate, 1, SidDeviceBufferFrames, &SidPlayer::fill, this, error);
    if (!opened) {
        platform::messageBox("Error", error.c_str());
        return;
    }

    {
        std::lock_guard<std::mutex> lock(renderLock);
        engine = std::make_unique<SidEngine>();
        error = engine->open(image, length, std::max(0, subtune));
        if (error.empty()) {
            renderBuffer(0);
            renderBuffer(1);
            playingBuffer = 0;
            readPosition = 0;
        } else {
            engine.reset();
        }
    }
    if (!error.empty()) {
        platform::audioClose(opened);
        platform::messageBox("Error", error.c_str());
        return;
    }
    stream = opened;
    armed.store(true);
}

void SidPlayer::resume() {
    if (stream) platform::audioStart(stream);
}

void SidPlayer::stop() {
    if (!stream) return;
    armed.store(false);
    platform::audioClose(stream);
    stream = nullptr;
    releaseEngine();
}

void SidPlayer::releaseEngine() {
    std::lock_guard<std::mutex> lock(renderLock);
    engine.reset();
}

void SidPlayer::renderBuffer(int which) {
    int16_t* out = buffers[which];
    uint_least32_t made = 0;
    if (engine && !engine->failed) {
        made = engine->play(out, SidBufferSamples);
        if (made < static_cast<uint_least32_t>(SidBufferSamples)) engine->failed = true;
    }
    std::fill(out + made, out + SidBufferSamples, int16_t{0});
    rendered.fetch_add(made);
}

// The audio graph's fill: hands out the playing buffer; a buffer handed out completely is refilled
// with the next eight frames at once, while the other one plays.
void SidPlayer::fill(void* user, int16_t* samples, int frames) {
    auto* self = static_cast<SidPlayer*>(user);
    std::lock_guard<std::mutex> lock(self->renderLock);
    if (!self->armed.load() || !self->engine) {
        std::fill(samples, samples + frames, int16_t{0});
        return;
    }
    while (frames > 0) {
        if (self->readPosition == SidBufferSamples) {
            self->renderBuffer(self->playingBuffer);
            self->playingBuffer ^= 1;
            self->readPosition = 0;
        }
        int n = std::min(frames, SidBufferSamples - self->readPosition);
        std::memcpy(samples, self->buffers[self->playingBuffer] + self->readPosition,
                    static_cast<size_t>(n) * sizeof(int16_t));
        self->readPosition += n;
        samples += n;
        frames -= n;
    }
}

void initSidPlayer() {
    sidPlayer.stop();
    sidPlayer.rendered.store(0);
}

// The browser's library needs no set-up of its own before the first tune.
void beginSidMachineSetUp() {}
void awaitSidMachineSetUp() {}
