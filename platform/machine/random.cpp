/*
 * Each draw steps the 64-bit state once and builds its result from the value before the step;
 * seeding replaces the state outright, restarting the sequence.
 */
#include "platform/machine/random.h"

#include <bit>
#include <cstring>

namespace platform {

uint32_t RandomGenerator::NextBits() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
  auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  // The top five bits give a rotation of 0 to 31.
  auto rotation = static_cast<uint32_t>(old >> 59u);
  return std::rotr(xorshifted, static_cast<int>(rotation));
}

float RandomGenerator::Next() {
  // 24 bits divided by 2^24: exact in single precision, and below 1.
  return static_cast<float>(NextBits() >> 8) * (1.0f / 16777216.0f);
}

void RandomGenerator::Seed(double seed) {
  uint64_t bits = 0;
  // Copies the bits rather than converting the value, so 0.25 and 0.5 seed differently, as do 0.0
  // and -0.0.
  std::memcpy(&bits, &seed, sizeof bits);
  uint64_t z = bits + 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  state_ = z ^ (z >> 31);
}

}  // namespace platform
