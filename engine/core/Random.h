// The seedable uniform random source every draw of the game goes through, so a seeded run is reproducible.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
    void seed(std::uint64_t s) { gen_.seed(s); }
    // Whole number in lo..hi, both ends included; lo when hi < lo.
    int range_int(int lo, int hi_inclusive);
    // Float in lo..hi.
    float range_float(float lo, float hi);
    // Float in 0..1.
    float value() { return range_float(0.0f, 1.0f); }
    bool chance(float p) { return value() < p; }

  private:
    std::mt19937_64 gen_;
};

} // namespace engine
