// The emulation under the SID player, one per library: libsidplayfp on the Linux desktop
// (sid_engine_sidplayfp.cpp), libsidplay2 in the browser and Windows editions
// (sid_engine_sidplay2.cpp). Start, stop and the two buffers over it are the player's own and the
// same in both (sid_player.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// One emulated machine with its SID and a loaded tune; destroying it switches the machine off. Not
// safe to share between threads: the player calls it under its render lock.
class SidEngine {
  public:
    virtual ~SidEngine() = default;
    // Renders count 16-bit mono samples at 44,100 Hz into out; returns how many came (fewer only
    // when the emulation failed).
    virtual int render(int16_t* out, int count) = 0;
};

// A machine just switched on (reloading a used one keeps the SID's analogue state, and the tune
// then sounds different all the way through) with the PSID image loaded (the library keeps a copy)
// and song subtune + 1 selected (0 is the file's first song, whatever start song the file names).
// Null when the library refuses, with its reason in error.
std::unique_ptr<SidEngine> openSidEngine(const uint8_t* image, size_t length, int subtune,
                                         std::string& error);

// Where the audio fill runs on the program's only thread (the browser edition), start renders both
// buffers itself, so a tune's first fill costs no more than a refill. Elsewhere (an audio thread,
// whichever engine) the audio thread renders them when output begins, and start renders nothing.
extern const bool SidStartRendersBuffers;
