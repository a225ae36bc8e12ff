// backstage_fast's drawing routines, for the program and its tests.
#pragma once

#include <cstdint>

#include "common/short_names.h"
#include "platform/runtime/runtime.h"

namespace backstage_fast {

// A line stepped by 1 along its longer axis and by the slope along the other,
// in single precision, each point rounded half to even and set with PutPixel.
// The test comes before the step, so the line ends one pixel beyond its second
// end point along the walked axis; a single point sets it and the pixel below.
// May exchange the two end points in the caller's variables.
void DrawLine(Page& page, int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2, int16_t& colour);

// A triangle filled row by row with HLine: corners sorted by y (in the
// caller's variables), edges stepped in single precision from y1 by whole
// rows, the upper part while y < y2, the lower part while y <= y3.
void PaintTriangle(Page& page, float& x1, float& y1, float& x2, float& y2, float& x3, float& y3,
                   int16_t& colour);

// The start up to the first round: graphics mode, random seed from the timer,
// the face grabbed from the screen as a 17 x 17 block at offset 0 of `sprite`,
// the screen cleared to 0, the page filled with a random colour.
void Start(platform::Runtime& rt, Page& page, BlockBuffer& sprite);

// One round of seven random figures on `target`: a pixel, a line, a
// horizontal and a vertical span, a filled triangle, the sprite opaque and
// transparent.
void DrawRound(platform::Runtime& rt, Page& target, const BlockBuffer& sprite);

}  // namespace backstage_fast
