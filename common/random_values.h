// The two kinds of random value the programs draw from one generator output r
// (0 <= r < 1). C++ leaves the order of function arguments open, so callers
// draw each value into a variable of its own, in the order the program lists.
#pragma once

#include <cstdint>

#include "common/rounding.h"

// F(n): r * n, kept as a single-precision real.
inline float F(float r, int n) { return r * static_cast<float>(n); }

// R(n): r * n rounded to the nearest integer, halves to even.
inline int16_t R(float r, int n) { return RoundToInt16(F(r, n)); }

// The corners of a random triangle on the screen, drawn in the order x1, y1,
// x2, y2, x3, y3 from next() (a braced list is evaluated left to right).
struct RandomCorners {
  float x1, y1, x2, y2, x3, y3;
};
template <class NextRandom>
RandomCorners DrawCorners(NextRandom&& next) {
  return {F(next(), 319), F(next(), 199), F(next(), 319), F(next(), 199), F(next(), 319), F(next(), 199)};
}
