// The intro's C64 tune player: 6510 and SID emulation (libsidplayfp, PAL, 6581) into 44,100 Hz mono PCM.
//
// Only the main thread calls start, resume and stop. Two buffers of eight 1/50 s frames are rendered
// ahead; whenever the audio device has taken all of one, the fill callback renders the next eight
// frames into it on the audio thread, so the emulation never runs more than two buffers ahead.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace platform {
struct AudioStream;
}

constexpr int SidSampleRate = 44100;
constexpr int SidFrameSamples = 882; // one 50 Hz frame
constexpr int SidBufferFramesPerBuffer = 8;
constexpr int SidBufferSamples = SidFrameSamples * SidBufferFramesPerBuffer; // 7,056: 160 ms
// What the device itself holds beyond our two buffers.
constexpr int SidDeviceBufferFrames = 2048;

struct SidEngine;

class SidPlayer {
  public:
    SidPlayer();
    ~SidPlayer();
    SidPlayer(const SidPlayer&) = delete;
    SidPlayer& operator=(const SidPlayer&) = delete;

    // Stops whatever plays, resets the emulated machine, loads the PSID image (not copied: it must
    // stay valid until stop), runs its init routine for song subtune + 1 (0 is the file's first song,
    // whatever start song the file names), opens the audio stream, renders both buffers and holds
    // output paused. When the device or the tune cannot be opened, shows an "Error" message box
    // with the reason and stays closed.
    void start(const uint8_t* image, size_t length, int subtune);
    // Starts output of the tune started last; nothing when closed.
    void resume();
    // Ends sound at once, discards what is queued and closes the stream; returns only when no
    // render runs and none can start. Harmless when closed.
    void stop();

    // True between a successful start and the next stop (main thread).
    bool isOpen() const { return stream != nullptr; }
    // Samples rendered since initSidPlayer (any thread; shows when rendering has ended).
    int64_t samplesRendered() const { return rendered.load(); }

  private:
    friend void initSidPlayer();
    static void fill(void* user, int16_t* samples, int frames);
    void renderBuffer(int which);
    void releaseEngine();

    std::mutex renderLock;                   // held by every render and by start/stop around the engine
    std::atomic<bool> armed{false};          // cleared first by stop, so a late callback renders nothing
    platform::AudioStream* stream = nullptr; // main thread only
    std::unique_ptr<SidEngine> engine;       // under renderLock
    int16_t buffers[2][SidBufferSamples] = {};
    int playingBuffer = 0; // under renderLock
    int readPosition = 0;  // under renderLock
    std::atomic<int64_t> rendered{0};
};

extern SidPlayer sidPlayer;

// Start-up and test fixtures: no tune plays, counters back to zero.
void initSidPlayer();
