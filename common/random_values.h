// The two kinds of random value the programs draw from one generator output r
// (0 <= r < 1). C++ leaves the order of function arguments open, so callers
// draw each value into a variable of its own, in the order the program lists.
#pragma once

#include <cstdint>

#include "common/rounding.h"

// F(n) for short: r * n, kept as a single-precision real.
inline float Scaled(float r, int n) { return r * static_cast<float>(n); }

// R(n) for short: r * n rounded to the nearest integer, halves to even.
inline int16_t ScaledRounded(float r, int n) { return RoundToInt16(Scaled(r, n)); }

// The corners of a random triangle on the screen, drawn in the order x1, y1,
// x2, y2, x3, y3 from next() (a braced list is evaluated left to right).
struct RandomCorners {
  float x1, y1, x2, y2, x3, y3;
};
template <class NextRandom>
RandomCorners DrawCorners(NextRandom&& next) {
  return {Scaled(next(), 319), Scaled(next(), 199), Scaled(next(), 319),
          Scaled(next(), 199), Scaled(next(), 319), Scaled(next(), 199)};
}
