// tile_glide: scrolls the random 32 x 20 tile map two pixels for each "a",
// "d", "w" or "s"; Escape ends.
#include "tiles/tile_glide.h"

#include "common/program_steps.h"
#include "pagelib/short_names.h"

namespace tile_glide {

void DrawView(ViewPosition& view, const TileMap& map, const BlockBuffer& tiles, Page& page) {
  if (view.vx < 0) view.vx = 0;
  if (view.vx > 320) view.vx = 320;
  if (view.vy < 0) view.vy = 0;
  if (view.vy > 199) view.vy = 199;
  // The tile under the screen's top-left corner, and how much of it lies off
  // screen. The program steps reals here, but every value involved is a whole
  // number below 700 (tile counts, tile steps of 20, offsets under 20), which a
  // float holds exactly and which rounds to itself: integer counters give the
  // same tiles, positions and calls in the same order.
  const int tx = view.vx / 20;
  const int ty = view.vy / 20;
  const int ox = view.vx % 20;
  const int oy = view.vy % 20;
  const int lr = (view.vy + 199) / 20 - ty;
  const int lc = (view.vx + 319) / 20 - tx;
  for (int r = 0; r <= lr; ++r) {
    // The row's tile offsets are looked up before its blocks are drawn (the
    // map is not the page, so the values are the same), which keeps the map
    // read and the offset arithmetic out of the way of each PutBlock.
    const auto map_row = static_cast<int16_t>(ty + r);
    uint16_t offsets[kMapColumns];
    for (int c = 0; c <= lc; ++c) {
      int16_t t = map(static_cast<int16_t>(tx + c), map_row);
      offsets[c] = TileOffset(t);
    }
    const auto y = static_cast<int16_t>(r * 20 - oy);
    for (int c = 0; c <= lc; ++c) {
      PutBlock(page, static_cast<int16_t>(c * 20 - ox), y, tiles, offsets[c]);
    }
  }
  CountSteps(ProgramStep::kStatement, kStatementsPerTile * static_cast<std::size_t>((lr + 1) * (lc + 1)));
}

}  // namespace tile_glide

void RunTileGlide(platform::Runtime& rt) {
  TileWorld world = StartTileWorld(rt);
  RunFrameLoop(rt, world, 2, tile_glide::DrawView);
}
