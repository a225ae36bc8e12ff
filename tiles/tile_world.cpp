/*
 * Builds the tile world from the runtime's random numbers and runs the frame loop that shows it.
 * The tiles are drawn on the screen, grabbed from there into the tile set, and the map is filled
 * after them. Each pass of the loop then takes a key through steering, composing and copying to
 * the screen.
 */
#include "tiles/tile_world.h"

#include "common/random_values.h"
#include "common/rounding.h"
#include "pagelib/short_names.h"

namespace {

// One tile picture on the screen: columns left..left+19 of rows 0..19, each
// pixel round(rnd * 5 + base) with a fresh random number, row by row.
void DrawTilePicture(platform::Runtime& rt, float left, float base) {
  Page& screen = rt.screen();
  for (float y = 0; y <= 19; y += 1) {
    for (float x = left; x <= left + 19; x += 1) {
      float r = rt.Rnd();
      float colour = Scaled(r, 5) + base;
      PutPixel(screen, RoundToInt16(x), RoundToInt16(y), RoundToInt16(colour));
    }
  }
}

}  // namespace

void MakeTiles(platform::Runtime& rt) {
  DrawTilePicture(rt, 0, 40);
  DrawTilePicture(rt, 21, 20);
}

void MakeMap(platform::Runtime& rt, TileMap& map) {
  for (float r = 0; r <= kMapRows - 1; r += 1) {
    for (float c = 0; c <= kMapColumns - 1; c += 1) {
      float rnd = rt.Rnd();
      int16_t& cell = map(RoundToInt16(c), RoundToInt16(r));
      // For example, 0.9 gives 0.8 and rounds to 1, while 0.2 gives -0.6, rounds to -1 and is made
      // 0 below.
      cell = RoundToInt16(Scaled(rnd, 2) - 1.0f);
      if (cell < 0) cell = 0;
    }
  }
}

TileWorld StartTileWorld(platform::Runtime& rt) {
  TileWorld world;
  rt.SetGraphicsMode();
  MakeTiles(rt);
  GrabBlock(rt.screen(), 0, 0, 19, 19, *world.tiles, TileOffset(0));
  GrabBlock(rt.screen(), 21, 0, 40, 19, *world.tiles, TileOffset(1));
  // Tiles and map draw on one generator, so making the map earlier would change both.
  MakeMap(rt, world.map);
  return world;
}

void SteerView(const std::string& key, ViewPosition& view, int16_t step) {
  // No limit is applied here: a step left from 0 stores a negative position, which the draw
  // routine clamps before using it.
  if (key == "a") view.vx = static_cast<int16_t>(view.vx - step);
  if (key == "d") view.vx = static_cast<int16_t>(view.vx + step);
  if (key == "w") view.vy = static_cast<int16_t>(view.vy - step);
  if (key == "s") view.vy = static_cast<int16_t>(view.vy + step);
}

void RunFrameLoop(platform::Runtime& rt, TileWorld& world, int16_t step, DrawViewRoutine draw_view) {
  ViewPosition view;
  for (;;) {
    std::string key = rt.ReadKey();
    SteerView(key, view, step);
    draw_view(view, world.map, *world.tiles, *world.page);
    CopyPage(*world.page, rt.screen());
    if (key == "\x1b") return;  // Escape
  }
}
