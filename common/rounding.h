// Conversions from reals to integers: round to nearest, halves to the even
// neighbour (the default rounding mode), as every program of the collection does.
#pragma once

#include <cmath>
#include <cstdint>

inline int32_t RoundToInt32(double value) { return static_cast<int32_t>(std::lrint(value)); }
inline int32_t RoundToInt32(float value) { return static_cast<int32_t>(std::lrintf(value)); }

// Rounds and keeps the low 16 bits, as a 16-bit variable of the programs would.
inline int16_t RoundToInt16(double value) { return static_cast<int16_t>(std::lrint(value)); }
inline int16_t RoundToInt16(float value) { return static_cast<int16_t>(std::lrintf(value)); }
