// Walking down rows with a single-precision counter, as the triangle fills do.
#pragma once

// y becomes y + 1 in single precision. Beyond 2^24 a step of 1 is lost
// (y + 1 == y); then it returns false, so that a walk stops there instead of
// running for ever.
inline bool NextRow(float& y) {
  const float next = y + 1.0f;
  const bool moved = next != y;
  y = next;
  return moved;
}
