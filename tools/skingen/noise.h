// Deterministic noise and random numbers for the procedural textures.
#pragma once

#include <cstdint>

namespace skingen {

uint32_t hash2(int x, int y, uint32_t seed);
// Uniform in [0, 1) for an integer lattice point.
float lattice(int x, int y, uint32_t seed);
// Smooth value noise in [0, 1].
float valueNoise(float x, float y, uint32_t seed);
// Fractal sum of octaves of value noise, in [0, 1].
float fbm(float x, float y, int octaves, uint32_t seed);

// Small deterministic generator (xorshift) for placing scratches, screws and speckles.
class Rng {
  public:
    explicit Rng(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    float uniform() { return float(next() >> 8) * (1.0f / 16777216.0f); }
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }

  private:
    uint32_t state_;
};

} // namespace skingen
