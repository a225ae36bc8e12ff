// dimmer: fades the whole palette to black through the DAC ports.
#pragma once

#include "platform/runtime/runtime.h"

// One pass of the fade: every component of every entry one step darker (never
// below 0), the pause, then the test. True when every entry is black afterwards.
bool DimOnePass(platform::Runtime& rt);

// Passes until every palette entry is (0, 0, 0); at least one pass is made.
void DimToBlack(platform::Runtime& rt);

// The program.
void RunDimmer(platform::Runtime& rt);
