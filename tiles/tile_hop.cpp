// tile_hop: scrolls a window of 16 x 10 tiles over the random 32 x 20 map, one
// tile for each "a", "d", "w" or "s"; Escape ends.
#include "tiles/tile_hop.h"

#include "common/rounding.h"
#include "common/program_steps.h"
#include "pagelib/short_names.h"

namespace tile_hop {

void DrawView(ViewPosition& view, const TileMap& map, const BlockBuffer& tiles, Page& page) {
  if (view.vx < 0) view.vx = 0;
  if (view.vx > 16) view.vx = 16;
  if (view.vy < 0) view.vy = 0;
  if (view.vy > 10) view.vy = 10;
  for (float py = 0; py <= 180; py += 20) {
    for (float px = 0; px <= 300; px += 20) {
      auto c = static_cast<int16_t>(view.vx + RoundToInt32(px) / 20);
      auto r = static_cast<int16_t>(view.vy + RoundToInt32(py) / 20);
      int16_t t = map(c, r);
      PutBlock(page, RoundToInt16(px), RoundToInt16(py), tiles, TileOffset(t));
    }
  }
  CountSteps(ProgramStep::kStatement, kStatementsPerTile * 16 * 10);
}

}  // namespace tile_hop

void RunTileHop(platform::Runtime& rt) {
  TileWorld world = StartTileWorld(rt);
  RunFrameLoop(rt, world, 1, tile_hop::DrawView);
}
