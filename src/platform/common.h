// What every platform implementation shares: the 15-bit generator, the key-state read and the
// estimate of the audio heard.
#pragma once

#include <cstdint>

namespace platform {

// The C runtime's linear congruential generator: 15 bits a draw, as a uniform value in [0, 1).
inline double nextRandomUnit(uint32_t& state) {
    state = state * 214013u + 2531011u;
    return static_cast<double>((state >> 16) & 0x7FFF) / 32768.0;
}

// A key's state as asyncKeyState reports it; the read clears the pressed-since bit.
inline int takeKeyState(int& keyState) {
    const int result = keyState;
    keyState &= ~0x0001;
    return result;
}

// Sample frames the listener has heard, estimated from the fills: what they delivered, less the two
// device buffers ahead of the speaker, plus what played since the last fill. Never more than was
// delivered, never back, never below 0; lastHeard keeps the previous estimate.
inline int64_t framesHeardEstimate(int64_t delivered, int deviceFrames, double sinceLastFill, int rate,
                                   int64_t& lastHeard) {
    if (delivered == 0) return 0;
    int64_t heard =
        delivered - 2 * static_cast<int64_t>(deviceFrames) + static_cast<int64_t>(sinceLastFill * rate);
    if (heard > delivered) heard = delivered;
    if (heard < lastHeard) heard = lastHeard;
    if (heard < 0) heard = 0;
    lastHeard = heard;
    return heard;
}

} // namespace platform
