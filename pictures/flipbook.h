// flipbook: four frames cut from a picture, played at the centre of the screen.
#pragma once

#include "platform/runtime/runtime.h"

// Seconds from t0 to now on a timer that wraps to 0 at midnight.
float SecondsSince(float t0, float now);

// The program.
void RunFlipbook(platform::Runtime& rt);
