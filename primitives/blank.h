// blank: clears the screen by writing every byte of video memory.
#pragma once

#include <cstdint>

#include "platform/runtime/runtime.h"

// Writes the low 8 bits of colour into the 64000 picture bytes of the screen,
// one at a time from offset 0 upward. Leaves the data segment selected.
void FillScreen(platform::Runtime& rt, const int16_t& colour);

// The program.
void RunBlank(platform::Runtime& rt);
