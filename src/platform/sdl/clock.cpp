// Clock, sleep and the program's random generator on the desktop.
#include "platform/common.h"
#include "platform/platform.h"

#include <chrono>
#include <cstdint>
#include <thread>

namespace {

uint32_t randomState = 1;

} // namespace

namespace platform {

double clockSeconds() {
    // The counter's own reading, not the time since the first call: a seed taken from it differs
    // from run to run.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void seedRandom(double seed) {
    // Microseconds through a 64-bit mixer: runs started a few seconds apart land anywhere in the
    // generator's range, not on neighbouring states that give the same first values.
    uint64_t z = static_cast<uint64_t>(static_cast<int64_t>(seed * 1e6)) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    randomState = static_cast<uint32_t>(z ^ (z >> 31));
}

double randomUnit() { return nextRandomUnit(randomState); }

} // namespace platform
