// What every platform implementation shares: the 15-bit generator and the key-state read.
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

} // namespace platform
