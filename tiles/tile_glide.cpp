// tile_glide: scrolls the random 32 x 20 tile map two pixels for each "a",
// "d", "w" or "s"; Escape ends.
#include "tiles/tile_glide.h"

#include "common/rounding.h"
#include "pagelib/pagelib.h"

namespace tile_glide {

void DrawView(ViewPosition& view, const TileMap& map, const BlockBuffer& tiles, Page& page) {
  if (view.vx < 0) view.vx = 0;
  if (view.vx > 320) view.vx = 320;
  if (view.vy < 0) view.vy = 0;
  if (view.vy > 199) view.vy = 199;
  // The tile under the screen's top-left corner, and how much of it lies off screen.
  auto tx = static_cast<float>(static_cast<int16_t>(view.vx / 20));
  auto ty = static_cast<float>(static_cast<int16_t>(view.vy / 20));
  auto ox = static_cast<float>(static_cast<int16_t>(view.vx % 20));
  auto oy = static_cast<float>(static_cast<int16_t>(view.vy % 20));
  float lr = static_cast<float>(static_cast<int16_t>((view.vy + 199) / 20)) - ty;
  for (float r = 0; r <= lr; r += 1) {
    float lc = static_cast<float>(static_cast<int16_t>((view.vx + 319) / 20)) - tx;
    for (float c = 0; c <= lc; c += 1) {
      int16_t t = map(RoundToInt16(tx + c), RoundToInt16(ty + r));
      float x = c * 20 - ox;
      float y = r * 20 - oy;
      PutBlock(page, RoundToInt16(x), RoundToInt16(y), tiles, TileOffset(t));
    }
  }
}

}  // namespace tile_glide

void RunTileGlide(platform::Runtime& rt) {
  TileWorld world = StartTileWorld(rt);
  RunFrameLoop(rt, world, 2, tile_glide::DrawView);
}
