// Puts a 320 x 200 8-bit bitmap file onto the screen and its palette into the DAC.
#pragma once

#include <string>

#include "platform/machine/machine.h"

// Reads the file at fixed offsets: 256 palette entries (blue, green, red,
// reserved) at 54, sent to the DAC unscaled; 64000 pixel bytes at 1078, the
// file's first row to screen row 199. Nothing of the header is checked. A file
// that cannot be opened is a run-time error; bytes past the end of a short
// file read as 0.
void LoadScreenBitmap(platform::Machine& machine, const std::string& dos_path);
