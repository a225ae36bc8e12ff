/*
 * Draws rounds of random figures onto a page, with line and triangle routines of its own and page
 * library calls for the rest. Start has to run before the first DrawRound, as it seeds the random
 * numbers and fills the sprite that each round puts twice. All random values come from one
 * sequence, so adding, dropping or reordering a draw changes every later figure.
 */
#include <cstdlib>
#include <utility>

#include "common/program_steps.h"
#include "common/random_values.h"
#include "common/rounding.h"
#include "common/row_step.h"
#include "pagedemo/backstage_fast.h"
#include "pagelib/short_names.h"
#include "platform/runtime/face.h"

namespace backstage_fast {

namespace {

// Start grabs and DrawRound puts at this offset, so the two have to agree.
constexpr uint16_t kSpriteOffset = 0;

void Plot(Page& page, float x, float y, int16_t colour) {
  PutPixel(page, RoundToInt16(x), RoundToInt16(y), colour);
}

}  // namespace

void DrawLine(Page& page, int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2, int16_t& colour) {
  std::size_t steps = 0;
  // The int16_t values are promoted to int, so even -32768 to 32767 is subtracted without
  // overflow.
  if (std::abs(y2 - y1) < std::abs(x2 - x1)) {
    // Along x.
    if (x2 < x1) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    // The x distance is strictly the longer here, so the divisor is at least 1 after the exchange.
    const float m = y1 == y2 ? 0.0f : static_cast<float>(y2 - y1) / static_cast<float>(x2 - x1);
    float x = x1;
    float y = y1;
    Plot(page, x, y, colour);
    while (x <= x2) {
      ++steps;
      x = x + 1;
      y = y + m;
      Plot(page, x, y, colour);
    }
  } else {
    // Along y, a single point included.
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const float m = y1 == y2 ? 0.0f : static_cast<float>(x2 - x1) / static_cast<float>(y2 - y1);
    float x = x1;
    float y = y1;
    Plot(page, x, y, colour);
    while (y <= y2) {
      ++steps;
      x = x + m;
      y = y + 1;
      Plot(page, x, y, colour);
    }
  }
  // Steps exclude the first point but include those off the page: (0, 0) to (3, 1) counts 4.
  CountSteps(ProgramStep::kLineStep, steps);
}

void PaintTriangle(Page& page, float& x1, float& y1, float& x2, float& y2, float& x3, float& y3,
                   int16_t& colour) {
  auto order = [](float& xa, float& ya, float& xb, float& yb) {
    if (yb < ya) {
      std::swap(xa, xb);
      std::swap(ya, yb);
    }
  };
  // Three exchanges sort any order: y = 3, 2, 1 becomes 3, 1, 2, then 1, 3, 2, then 1, 2, 3.
  order(x2, y2, x3, y3);
  order(x1, y1, x2, y2);
  order(x2, y2, x3, y3);

  auto step = [](float from_x, float from_y, float to_x, float to_y) {
    const float dy = to_y - from_y;
    // A level edge has no slope per row; 0 avoids dividing by zero.
    return dy == 0 ? 0.0f : (to_x - from_x) / dy;
  };
  const float m12 = step(x1, y1, x2, y2);
  const float m13 = step(x1, y1, x3, y3);
  const float m23 = step(x2, y2, x3, y3);

  auto row = [&](float xa, float xb, float y) {
    HLine(page, RoundToInt16(xa), RoundToInt16(xb), RoundToInt16(y), colour);
  };
  // xa follows the edges through corner 2, xb the long edge from corner 1 to 3. Either may be the
  // left one.
  float xa = x1;
  float xb = x1;
  float y = y1;
  std::size_t rows = 0;
  // NextRow stops the walk where a step of 1 is lost (rows beyond 2^24).
  while (y < y2) {  // upper part
    ++rows;
    row(xa, xb, y);
    xa = xa + m12;
    xb = xb + m13;
    if (!NextRow(y)) break;
  }
  // Restarting at x2 also serves a level top, where the upper loop never runs and xb is still x1.
  // With y1 = 10.4 and y2 = 12 the lower part begins at y = 12.4, yet xa is exactly x2.
  xa = x2;  // y keeps its value
  while (y <= y3) {  // lower part
    ++rows;
    row(xa, xb, y);
    xa = xa + m23;
    xb = xb + m13;
    if (!NextRow(y)) break;
  }
  CountSteps(ProgramStep::kTriangleRow, rows);
}

void Start(platform::Runtime& rt, Page& page, BlockBuffer& sprite) {
  Page& screen = rt.screen();
  rt.SetGraphicsMode();
  rt.Randomize(rt.Timer());
  platform::DrawFace(rt);
  // The grab has to come before the fill below, which wipes the face. Both corners are included,
  // so 0 to 16 gives 17 pixels.
  GrabBlock(screen, 0, 0, 16, 16, sprite, kSpriteOffset);
  FillPage(screen, 0);
  const int16_t background = ScaledRounded(rt.Rnd(), 255);
  FillPage(page, background);
}

// Every random value is drawn into its own variable, in the order of the
// arguments it becomes.
void DrawRound(platform::Runtime& rt, Page& target, const BlockBuffer& sprite) {
  {
    // C++ leaves the evaluation order of arguments open, so Rnd calls inside the call itself could
    // swap x and y.
    const int16_t x = ScaledRounded(rt.Rnd(), 319);
    const int16_t y = ScaledRounded(rt.Rnd(), 199);
    const int16_t colour = ScaledRounded(rt.Rnd(), 255);
    PutPixel(target, x, y, colour);
  }
  {
    int16_t x1 = ScaledRounded(rt.Rnd(), 319);
    int16_t y1 = ScaledRounded(rt.Rnd(), 199);
    int16_t x2 = ScaledRounded(rt.Rnd(), 319);
    int16_t y2 = ScaledRounded(rt.Rnd(), 199);
    int16_t colour = ScaledRounded(rt.Rnd(), 255);
    DrawLine(target, x1, y1, x2, y2, colour);
  }
  {
    const int16_t x1 = ScaledRounded(rt.Rnd(), 319);
    const int16_t x2 = ScaledRounded(rt.Rnd(), 319);
    const int16_t y = ScaledRounded(rt.Rnd(), 199);
    const int16_t colour = ScaledRounded(rt.Rnd(), 255);
    HLine(target, x1, x2, y, colour);
  }
  {
    const int16_t x = ScaledRounded(rt.Rnd(), 319);
    const int16_t y1 = ScaledRounded(rt.Rnd(), 199);
    const int16_t y2 = ScaledRounded(rt.Rnd(), 199);
    const int16_t colour = ScaledRounded(rt.Rnd(), 255);
    VLine(target, x, y1, y2, colour);
  }
  {
    // The corners stay unrounded; PaintTriangle rounds only when it draws a row.
    RandomCorners t = DrawCorners([&] { return rt.Rnd(); });
    int16_t colour = ScaledRounded(rt.Rnd(), 255);
    PaintTriangle(target, t.x1, t.y1, t.x2, t.y2, t.x3, t.y3, colour);
  }
  {
    const int16_t x = ScaledRounded(rt.Rnd(), 319);
    const int16_t y = ScaledRounded(rt.Rnd(), 199);
    PutBlock(target, x, y, sprite, kSpriteOffset);
  }
  {
    const int16_t x = ScaledRounded(rt.Rnd(), 319);
    const int16_t y = ScaledRounded(rt.Rnd(), 199);
    PutBlockTransparent(target, x, y, sprite, kSpriteOffset);
  }
}

}  // namespace backstage_fast
