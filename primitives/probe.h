// probe: reads a pixel's colour index straight from video memory.
#pragma once

#include <cstdint>

#include "platform/runtime/runtime.h"

// The colour index (0 to 255) of the pixel at column x, row y of the screen,
// for 0 <= x <= 319 and 0 <= y <= 199. Leaves the data segment selected.
int16_t ReadPixel(platform::Runtime& rt, const int16_t& x, const int16_t& y);

// The program.
void RunProbe(platform::Runtime& rt);
