// Audio output streams over SDL's audio devices.
#include "platform/common.h"
#include "platform/sdl/desktop.h"

#include <cstring>
#include <mutex>

namespace platform {

struct AudioStream;

// One SDL device. It outlives the streams played through it: closing an SDL device waits for its
// thread (100 to 130 ms), so a closed stream leaves its device paused and detached, and the next
// stream of the same shape takes it over at once.
struct AudioDevice {
    SDL_AudioDeviceID id = 0;
    int rate = 0;
    int channels = 0;
    int askedFrames = 0;
    int deviceFrames = 0;
    AudioStream* stream = nullptr; // changed only under the device's lock
};

struct AudioStream {
    AudioDevice* device = nullptr;
    int rate = 0;
    int channels = 0;
    int deviceFrames = 0;
    AudioFill fill = nullptr;
    void* user = nullptr;
    std::mutex timingLock; // guards the two readings below
    int64_t framesDelivered = 0;
    double deliveredAt = 0.0; // clock at the last fill
    int64_t lastHeard = 0;
};

} // namespace platform

namespace {

// The device of the last closed stream, waiting for the next stream of its shape.
platform::AudioDevice* parkedDevice = nullptr;

void closeDevice(platform::AudioDevice* device) {
    if (!device) return;
    SDL_CloseAudioDevice(device->id);
    delete device;
}

void audioCallback(void* userdata, Uint8* out, int len) {
    auto* device = static_cast<platform::AudioDevice*>(userdata);
    platform::AudioStream* st = device->stream;
    if (!st) {
        std::memset(out, 0, static_cast<size_t>(len));
        return;
    }
    Uint8* stream = out;
    int frames = len / (2 * st->channels);
    st->fill(st->user, reinterpret_cast<int16_t*>(stream), frames);
    std::lock_guard<std::mutex> lock(st->timingLock);
    st->framesDelivered += frames;
    st->deliveredAt = platform::clockSeconds();
}

} // namespace

namespace platform {

void desktop::closeParkedAudio() {
    closeDevice(parkedDevice);
    parkedDevice = nullptr;
}

AudioStream* audioOpen(int rate, int channels, int bufferFrames, AudioFill fill, void* user,
                       std::string& error) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    auto* st = new AudioStream;
    st->rate = rate;
    st->channels = channels;
    st->fill = fill;
    st->user = user;
    AudioDevice* device = parkedDevice;
    parkedDevice = nullptr;
    if (device &&
        (device->rate != rate || device->channels != channels || device->askedFrames != bufferFrames)) {
        closeDevice(device);
        device = nullptr;
    }
    if (!device) {
        device = new AudioDevice;
        device->rate = rate;
        device->channels = channels;
        device->askedFrames = bufferFrames;
        SDL_AudioSpec want{};
        SDL_AudioSpec have{};
        want.freq = rate;
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(channels);
        want.samples = static_cast<Uint16>(bufferFrames);
        want.callback = audioCallback;
        want.userdata = device;
        device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device->id == 0) {
            error = SDL_GetError();
            delete device;
            delete st;
            return nullptr;
        }
        device->deviceFrames = have.samples;
    }
    st->device = device;
    st->deviceFrames = device->deviceFrames;
    SDL_LockAudioDevice(device->id);
    device->stream = st;
    SDL_UnlockAudioDevice(device->id);
    return st;
}

void audioStart(AudioStream* stream) {
    if (stream) SDL_PauseAudioDevice(stream->device->id, 0);
}

void audioClose(AudioStream* stream) {
    if (!stream) return;
    AudioDevice* device = stream->device;
    // The device's lock waits for a running callback; after it no callback reaches this stream.
    SDL_LockAudioDevice(device->id);
    device->stream = nullptr;
    SDL_UnlockAudioDevice(device->id);
    SDL_PauseAudioDevice(device->id, 1);
    closeDevice(parkedDevice);
    parkedDevice = device;
    delete stream;
}

int64_t audioFramesHeard(AudioStream* stream) {
    if (!stream) return 0;
    std::lock_guard<std::mutex> lock(stream->timingLock);
    return framesHeardEstimate(stream->framesDelivered, stream->deviceFrames,
                               clockSeconds() - stream->deliveredAt, stream->rate, stream->lastHeard);
}

} // namespace platform
