// The intro's C64 tune player over libsidplayfp, rendering two 160 ms buffers ahead of the device.
#include "intro/sid_player.h"

#include "intro/sid_emulation.h"
#include "platform/platform.h"

#include <sidplayfp/SidConfig.h>
#include <sidplayfp/SidInfo.h>
#include <sidplayfp/SidTune.h>
#include <sidplayfp/builders/residfp.h>
#include <sidplayfp/sidplayfp.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

SidPlayer sidPlayer;

// One emulated machine with its SID and the loaded tune; made afresh for every start, so each tune
// begins on a machine just switched on (reloading a used machine keeps the SID's analogue state,
// and the tune then sounds different all the way through). A fresh machine costs well under a
// millisecond once the library's one-time tables exist (see beginSidMachineSetUp).
struct SidEngine {
    sidplayfp machine;
    ReSIDfpBuilder sids{"quillmere"};
    std::unique_ptr<SidTune> tune;
    bool failed = false; // a render came back short: the rest of the tune is silence

    // Empty on success, otherwise the library's reason.
    std::string open(const uint8_t* image, size_t length, int subtune) {
        sids.create(sidemu::SidCount);
        if (!sids.getStatus()) return sids.error();
        SidConfig config = machine.config();
        sidemu::configure(config, &sids);
        if (!machine.config(config)) return machine.error();
        tune = std::make_unique<SidTune>(image, static_cast<uint_least32_t>(length));
        if (!tune->getStatus()) return tune->statusString();
        // The library counts songs from 1 and takes 0 as "the file's start song".
        tune->selectSong(static_cast<unsigned>(subtune) + 1);
        if (!machine.load(tune.get())) return machine.error();
        return {};
    }
};

namespace {

// A PSID version 2 file whose init and play routines are a single RTS at $1000.
std::vector<uint8_t> idleTune() {
    // The library reads the C64 data a word at a time: the RTS is followed by padding.
    std::vector<uint8_t> f(0x7C + 2 + 16, 0);
    std::memcpy(f.data(), "PSID", 4);
    f[5] = 2;       // version
    f[7] = 0x7C;    // data offset
    f[10] = 0x10;   // init $1000
    f[12] = 0x10;   // play $1000
    f[15] = 1;      // songs
    f[17] = 1;      // start song
    f[0x7D] = 0x10; // load address $1000, low byte first
    f[0x7E] = 0x60; // RTS
    return f;
}

std::thread machineSetUp;

void awaitSetUp() {
    if (machineSetUp.joinable()) machineSetUp.join();
}

// Joins the set-up at exit, should the program end before its first tune.
struct SetUpJoin {
    ~SetUpJoin() { awaitSetUp(); }
} setUpJoin;

} // namespace

void beginSidMachineSetUp() {
    if (machineSetUp.joinable()) return;
    // The library's SID model tables take about half a second the first time a SID is made;
    // making one machine (and loading a tune that only returns) builds them.
    machineSetUp = std::thread([] {
        const std::vector<uint8_t> idle = idleTune();
        SidEngine warm;
        warm.open(idle.data(), idle.size(), 0);
    });
}

void awaitSidMachineSetUp() { awaitSetUp(); }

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

    awaitSetUp();
    {
        // The stream is paused, so no callback runs yet; the lock makes that visible to the
        // audio thread as well.
        std::lock_guard<std::mutex> lock(renderLock);
        engine = std::make_unique<SidEngine>();
        error = engine->open(image, length, std::max(0, subtune));
        if (!error.empty()) engine.reset();
        ready[0] = ready[1] = false;
        playingBuffer = 0;
        readPosition = 0;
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
    // Disarm first: a render that runs ends after its current frame, and a callback that still
    // comes while the device closes hands out silence instead of rendering again.
    armed.store(false);
    platform::audioClose(stream); // returns once no callback runs and none can start
    stream = nullptr;
    releaseEngine();
}

void SidPlayer::releaseEngine() {
    std::lock_guard<std::mutex> lock(renderLock);
    engine.reset();
    ready[0] = ready[1] = false;
}

// Eight frames into the buffer, one at a time, so a stop waits for one frame's render at most.
void SidPlayer::renderBuffer(int which) {
    int16_t* out = buffers[which];
    int made = 0;
    for (int frame = 0; frame < SidBufferFramesPerBuffer && armed.load(); ++frame) {
        if (engine->failed) break;
        const auto got = static_cast<int>(engine->machine.play(out + made, SidFrameSamples));
        made += got;
        if (got < SidFrameSamples) engine->failed = true;
    }
    std::fill(out + made, out + SidBufferSamples, int16_t{0});
    rendered.fetch_add(made);
    ready[which] = true;
}

// Audio thread: hands out the playing buffer; a buffer handed out completely is refilled with the
// next eight frames at once, while the other one plays. Both are rendered when output begins.
void SidPlayer::fill(void* user, int16_t* samples, int frames) {
    auto* self = static_cast<SidPlayer*>(user);
    std::lock_guard<std::mutex> lock(self->renderLock);
    if (!self->armed.load() || !self->engine) {
        std::fill(samples, samples + frames, int16_t{0});
        return;
    }
    while (frames > 0) {
        if (self->readPosition == SidBufferSamples) {
            self->ready[self->playingBuffer] = false;
            self->playingBuffer ^= 1;
            self->readPosition = 0;
        }
        for (int b : {self->playingBuffer, self->playingBuffer ^ 1})
            if (!self->ready[b]) self->renderBuffer(b);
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
