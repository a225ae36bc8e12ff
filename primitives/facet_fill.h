// facet_fill: filled triangles drawn by scan lines.
#pragma once

#include "platform/runtime/runtime.h"

// Draws the filled triangle (x1, y1), (x2, y2), (x3, y3) in colour round(c),
// one line per row. Sorts the corners in the caller's variables by y (equal
// rows keep their order); c is left unchanged.
void FillTriangle(platform::Runtime& rt, float& x1, float& y1, float& x2, float& y2, float& x3,
                  float& y3, float& c);

// The program.
void RunFacetFill(platform::Runtime& rt);
