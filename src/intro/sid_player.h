// The intro's C64 tune player: 6510 and SID emulation (PAL, 6581) into 44,100 Hz mono PCM, over
// the build's emulation library (sid_player_engine.h).
//
// Only the main thread calls start, resume and stop. Every tune gets a machine just switched on; on
// the desktop the library's one-time set-up (the SID model's tables, about half a second) runs on a
// thread of its own from start-up, so neither the first frame nor the first tune waits for it. Two
// buffers of eight 1/50 s frames are rendered ahead: both when output begins, then whenever the
// device has taken all of one, the next eight frames into it, so the emulation never runs more than
// two buffers ahead. On the desktop the audio thread renders them, and a tune switch costs the main
// thread the machine's reset and no rendering; the browser edition, with one thread, renders the
// first two in start.
#pragma once

#include "intro/sid_player_engine.h"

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

class SidPlayer {
  public:
    SidPlayer();
    ~SidPlayer();
    SidPlayer(const SidPlayer&) = delete;
    SidPlayer& operator=(const SidPlayer&) = delete;

    // Stops whatever plays, makes a fresh emulated machine, loads the PSID image (the library keeps
    // a copy), selects song subtune + 1 (0 is the file's first song, whatever start song the file
    // names), opens the audio stream and holds output paused; the tune's init routine and the two
    // buffers run on the audio thread when output begins (the browser edition runs them in start).
    // When the device or the tune cannot be opened, shows an "Error" message box with the reason
    // and stays closed.
    void start(const uint8_t* image, size_t length, int subtune);
    // Starts output of the tune started last; nothing when closed.
    void resume();
    // Ends sound at once, discards what is queued and closes the stream; returns only when no
    // render runs and none can start (a render running then ends after its current 1/50 s frame).
    // Harmless when closed.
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
    bool renderFailed = false;               // under renderLock: the rest of the tune is silence
    int16_t buffers[2][SidBufferSamples] = {};
    bool ready[2] = {};    // under renderLock: the buffer holds the next samples to hand out
    int playingBuffer = 0; // under renderLock
    int readPosition = 0;  // under renderLock
    std::atomic<int64_t> rendered{0};
};

extern SidPlayer sidPlayer;

// Start-up and test fixtures: no tune plays, counters back to zero.
void initSidPlayer();
// Start-up, once the display is open: begins the library's one-time set-up on a thread of its own.
// Harmless when it has begun already. The browser edition's library needs none: there this and the
// wait below do nothing.
void beginSidMachineSetUp();
// Waits until that set-up is done (start does so itself). Code that makes SID emulations of its own
// while the set-up may run calls it first: the library builds its tables unguarded.
void awaitSidMachineSetUp();
