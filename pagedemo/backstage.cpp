// backstage: 50 rounds of random figures drawn into an invisible page and shown
// with one copy, then 50 more drawn straight onto the screen, all with the
// program's own byte-at-a-time page routines.
#include "common/random_values.h"
#include "common/short_names.h"
#include "pagedemo/backstage_pages.h"
#include "platform/machine/machine.h"
#include "platform/runtime/face.h"
#include "platform/runtime/runtime.h"

namespace {

constexpr int kRounds = 50;

// One round: a line, a filled triangle, a red pixel, an opaque and a
// transparent sprite. Each value is drawn in the order of the arguments.
void DrawRound(platform::Runtime& rt, Page& target, BlockBuffer& sprite) {
  platform::Machine& machine = rt.machine();
  uint16_t sprite_offset = 0;

  int16_t lx1 = ScaledRounded(rt.Rnd(), 319);
  int16_t ly1 = ScaledRounded(rt.Rnd(), 199);
  int16_t lx2 = ScaledRounded(rt.Rnd(), 319);
  int16_t ly2 = ScaledRounded(rt.Rnd(), 199);
  int16_t line_colour = ScaledRounded(rt.Rnd(), 255);
  BufferLine(machine, target, lx1, ly1, lx2, ly2, line_colour);

  RandomCorners t = DrawCorners([&] { return rt.Rnd(); });
  int16_t triangle_colour = ScaledRounded(rt.Rnd(), 255);
  BufferTriangle(machine, target, t.x1, t.y1, t.x2, t.y2, t.x3, t.y3, triangle_colour);

  int16_t px = ScaledRounded(rt.Rnd(), 319);
  int16_t py = ScaledRounded(rt.Rnd(), 199);
  int16_t red = 4;
  BufferPset(machine, target, px, py, red);

  int16_t ox = ScaledRounded(rt.Rnd(), 319);
  int16_t oy = ScaledRounded(rt.Rnd(), 199);
  BufferPut(machine, target, ox, oy, sprite, sprite_offset);

  int16_t sx = ScaledRounded(rt.Rnd(), 319);
  int16_t sy = ScaledRounded(rt.Rnd(), 199);
  BufferPutTransparent(machine, target, sx, sy, sprite, sprite_offset);
}

}  // namespace

void RunBackstage(platform::Runtime& rt) {
  platform::Machine& machine = rt.machine();
  Page& screen = rt.screen();

  // Start.
  auto page = MakePage();
  auto sprite = MakeBlockBuffer();  // one 17 x 17 block (291 bytes) at offset 0
  rt.SetGraphicsMode();
  rt.Randomize(rt.Timer());
  platform::DrawFace(rt);
  int16_t x1 = 0, y1 = 0, x2 = 16, y2 = 16;
  uint16_t sprite_offset = 0;
  BufferGrab(machine, screen, x1, y1, x2, y2, *sprite, sprite_offset);
  int16_t background = ScaledRounded(rt.Rnd(), 255);
  BufferFill(machine, *page, background);
  int16_t black = 0;
  BufferFill(machine, screen, black);

  // Phase 1: off-screen; the screen stays black until the copy.
  for (int round = 1; round <= kRounds; ++round) DrawRound(rt, *page, *sprite);
  BufferCopy(machine, *page, screen);
  rt.WaitForKey();
  BufferFill(machine, screen, black);

  // Phase 2: the same on the screen, visible as it is drawn.
  for (int round = 1; round <= kRounds; ++round) DrawRound(rt, screen, *sprite);
  rt.WaitForKey();
}
