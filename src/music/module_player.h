// The XM module player: one module at a time from bytes in memory, mixed ahead on the audio thread,
// with a peek at the pattern cell being heard.
//
// The main thread calls every operation. The audio device's fill callback mixes blocks of
// BlockFrames sample frames into a ring of SampleBlocks blocks and records the order and row each
// block starts at in a ring of RingBlocks; noteAt looks up the block the listener hears now
// (platform::audioFramesHeard).
#pragma once

#include "platform/platform.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// The callbacks libxmp reads a module through: an in-memory file over bytes that outlive it.
struct MemoryFile {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    size_t position = 0;
};
// fread-like: copies at most size - position bytes (whole elements of len bytes), advances, and
// returns the number of whole elements copied.
unsigned long memoryFileRead(void* dest, unsigned long len, unsigned long nmemb, void* file);
// fseek-like: from SEEK_SET, SEEK_CUR or SEEK_END; a target past the end is clamped to the size;
// a target before the start fails (-1) and leaves the position as it was. 0 on success.
int memoryFileSeek(void* file, long offset, int whence);
long memoryFileTell(void* file);
int memoryFileClose(void* file);

// libxmp's note number (octave above XM, own key-off) to the XM one: 1..96, 255 for key-off, 0 none.
uint8_t xmNoteFromLibxmp(uint8_t note);

class ModulePlayer {
  public:
    static constexpr int Rate = 44100;
    static constexpr int BlockFrames = 884; // 20 ms rounded up to a multiple of 4
    static constexpr int RingBlocks = 100;  // position records: about 2 s, more than any device holds
    static constexpr int AheadBlocks = 10;  // how far the fill callback mixes past what it hands over
    // Samples: the block being handed over and those mixed past it, nothing more.
    static constexpr int SampleBlocks = AheadBlocks + 1;
    static constexpr int DeviceFrames = 1024; // device buffer asked for

    ModulePlayer();
    ~ModulePlayer();
    ModulePlayer(const ModulePlayer&) = delete;
    ModulePlayer& operator=(const ModulePlayer&) = delete;

    // Stops output; returns when no mixing runs. Nothing happens when nothing plays.
    void stop();
    // stop, then frees the current module. Nothing happens when there is none.
    void release();
    // Parses an XM module from bytes that stay valid while it is current; replaces any current one.
    // Non-zero on success.
    int loadFromMemory(const uint8_t* bytes, size_t size);
    // Starts the current module from order 0, row 0 with its default speed and full volume (also
    // after stop). False when there is no module or no audio device opens; nothing sounds then.
    bool play();
    // The current module's channel count from its header (0 when none is loaded).
    int channelCount() const { return channels_; }
    // The cell of channel (0..channelCount - 1) in the row being heard: low byte the XM note
    // (0 none, 1..96, 255 key-off), high byte the instrument. 0 when nothing plays or out of range.
    uint16_t noteAt(int channel);

    bool isPlaying() const { return stream_ != nullptr; }

  private:
    static void fill(void* self, int16_t* samples, int frames);
    void mixBlock();
    uint32_t heardRecord();

    struct Pattern {
        int rows = 0;
        size_t first = 0; // index of row 0, channel 0 in cells_
    };

    void* ctx_ = nullptr; // xmp_context
    bool loaded_ = false;
    int channels_ = 0;
    MemoryFile file_;
    // Copies of the pattern data taken at load, read by the main thread only.
    std::vector<uint16_t> cells_;
    std::vector<Pattern> patterns_;
    std::vector<int> orders_; // pattern index per order

    platform::AudioStream* stream_ = nullptr;

    // Audio thread only (reset by the main thread before the stream opens).
    std::vector<int16_t> ring_;   // SampleBlocks x BlockFrames stereo frames
    int64_t framesDelivered_ = 0; // frames handed to the device since play

    // Written by the audio thread, read by the main thread.
    std::atomic<int64_t> blocksMixed_{0};
    std::atomic<uint32_t> blockRecords_[RingBlocks]; // order << 16 | row at each block's start
};

// The one player; initModulePlayer (start-up and test fixtures) releases whatever it holds.
extern ModulePlayer modulePlayer;
void initModulePlayer();
