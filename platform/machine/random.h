// The random generator of the run time.
#pragma once

#include <cstdint>

namespace platform {

// A 64-bit permuted congruential generator (PCG-XSH-RR, multiplier
// 6364136223846793005, increment 1442695040888963407) whose 32-bit output is
// cut to its top 24 bits and divided by 2^24, so every value is exact in single
// precision and 0 <= r < 1. It starts from the state 0 (so an unseeded program
// draws the same numbers every run); Seed(s) sets the state from the bits of
// the double s, passed through the SplitMix64 finaliser.
class RandomGenerator {
 public:
  float Next();
  void Seed(double seed);

 private:
  uint32_t NextBits();
  uint64_t state_ = 0;
};

}  // namespace platform
