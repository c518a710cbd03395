#pragma once

#include <cstdint>

namespace pinfall {

// The scene's seedable random numbers, so that a run with the same seed repeats exactly.
class Random {
  public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed);
    // A uniform integer in [min, max); min when max <= min.
    int Range(int min, int max);
    // A uniform float in [min, max], both ends included.
    float Range(float min, float max);
    // A uniform float in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }
    std::uint64_t Next();

  private:
    std::uint64_t state_[4] = {};
};

}  // namespace pinfall
