// facet_outline: 401 random triangle outlines.
#include "primitives/facet_outline.h"

#include "common/random_values.h"
#include "common/rounding.h"

void OutlineTriangle(platform::Runtime& rt, const float& x1, const float& y1, const float& x2,
                     const float& y2, const float& x3, const float& y3, const float& c) {
  // Each edge starts at the corner where the previous one ended, and the third closes the outline.
  rt.Line(x1, y1, x2, y2, RoundToInt32(c));
  rt.Line(x2, y2, x3, y3, RoundToInt32(c));
  rt.Line(x3, y3, x1, y1, RoundToInt32(c));
}

void RunFacetOutline(platform::Runtime& rt) {
  rt.SetGraphicsMode();
  rt.Randomize(rt.Timer());
  // Both bounds are included, which makes 401 passes; whole numbers this small are exact in a
  // float.
  for (float i = 0; i <= 400; i = i + 1) {
    RandomCorners t = DrawCorners([&] { return rt.Rnd(); });
    // Taken after the corners: swapping the two would change the pictures for a given seed.
    float c = Scaled(rt.Rnd(), 255);
    OutlineTriangle(rt, t.x1, t.y1, t.x2, t.y2, t.x3, t.y3, c);
  }
  rt.WaitForKey();
}
