// facet_fill: two fixed triangles, then 401 random ones over them.
#include "primitives/facet_fill.h"

#include <utility>

#include "common/random_values.h"
#include "common/rounding.h"
#include "common/row_step.h"

namespace {

// The change of x per row from (xa, ya) to (xb, yb); 0 for a zero height.
float Slope(float xa, float ya, float xb, float yb) {
  const float height = yb - ya;
  if (height == 0) return 0;
  return (xb - xa) / height;
}

}  // namespace

void FillTriangle(platform::Runtime& rt, float& x1, float& y1, float& x2, float& y2, float& x3,
                  float& y3, float& c) {
  // Sort by row; strict tests never exchange corners on the same row.
  if (y3 < y2) {
    std::swap(x2, x3);
    std::swap(y2, y3);
  }
  if (y2 < y1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (y3 < y2) {
    std::swap(x2, x3);
    std::swap(y2, y3);
  }

  const float m12 = Slope(x1, y1, x2, y2);
  const float m13 = Slope(x1, y1, x3, y3);
  const float m23 = Slope(x2, y2, x3, y3);

  // Edge A runs 1-2 and then 2-3, edge B runs 1-3; both step one row at a
  // time. NextRow stops the walk where a step of 1 is lost (rows beyond 2^24).
  float xa = x1, ya = y1, xb = x1, yb = y1;
  while (ya < y2) {
    rt.Line(xa, ya, xb, yb, RoundToInt32(c));
    xa = xa + m12;
    xb = xb + m13;
    yb = yb + 1;
    if (!NextRow(ya)) break;
  }
  // Edge A goes on from corner 2, on the row reached so far.
  xa = x2;
  while (ya <= y3) {
    rt.Line(xa, ya, xb, yb, RoundToInt32(c));
    xa = xa + m23;
    xb = xb + m13;
    yb = yb + 1;
    if (!NextRow(ya)) break;
  }
}

void RunFacetFill(platform::Runtime& rt) {
  rt.SetGraphicsMode();

  // Two triangles meeting point to point at (160, 60).
  {
    float x1 = 160, y1 = 60, x2 = 110, y2 = 0, x3 = 210, y3 = 0, c = 4;
    FillTriangle(rt, x1, y1, x2, y2, x3, y3, c);
  }
  {
    float x1 = 110, y1 = 120, x2 = 160, y2 = 60, x3 = 210, y3 = 120, c = 3;
    FillTriangle(rt, x1, y1, x2, y2, x3, y3, c);
  }
  rt.WaitForKey();

  rt.Randomize(rt.Timer());
  for (float i = 0; i <= 400; i = i + 1) {
    RandomCorners t = DrawCorners([&] { return rt.Rnd(); });
    float c = Scaled(rt.Rnd(), 255);
    FillTriangle(rt, t.x1, t.y1, t.x2, t.y2, t.x3, t.y3, c);
  }
  rt.WaitForKey();
}
