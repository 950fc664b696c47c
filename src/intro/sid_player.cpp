// The intro's C64 tune player: two 160 ms buffers rendered ahead of the device from the build's
// emulation (sid_player_engine.h).
#include "intro/sid_player.h"

#include "platform/platform.h"

#include <algorithm>
#include <cstring>
#include <string>

SidPlayer sidPlayer;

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

    awaitSidMachineSetUp();
    {
        // The stream is paused, so no callback runs yet; the lock makes that visible to the
        // audio thread as well.
        std::lock_guard<std::mutex> lock(renderLock);
        engine = openSidEngine(image, length, std::max(0, subtune), error);
        renderFailed = false;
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
    if (SidStartRendersBuffers) {
        std::lock_guard<std::mutex> lock(renderLock);
        renderBuffer(0);
        renderBuffer(1);
    }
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
        if (renderFailed) break;
        const int got = engine->render(out + made, SidFrameSamples);
        made += got;
        if (got < SidFrameSamples) renderFailed = true;
    }
    std::fill(out + made, out + SidBufferSamples, int16_t{0});
    rendered.fetch_add(made);
    ready[which] = true;
}

// The audio fill: hands out the playing buffer; a buffer handed out completely is refilled with the
// next eight frames at once, while the other one plays. Buffers start does not render are rendered
// when output begins.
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
