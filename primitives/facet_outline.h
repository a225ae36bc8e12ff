// facet_outline: triangle outlines drawn as three lines.
#pragma once

#include "platform/runtime/runtime.h"

// Draws the edges 1-2, 2-3 and 3-1 in colour round(c); changes none of its arguments.
void OutlineTriangle(platform::Runtime& rt, const float& x1, const float& y1, const float& x2,
                     const float& y2, const float& x3, const float& y3, const float& c);

// The program.
void RunFacetOutline(platform::Runtime& rt);
