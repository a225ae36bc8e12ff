// What tile_hop and tile_glide share: the two 20 x 20 tiles made from random
// colours, the random 32 x 20 map of tile numbers, the page the view is
// composed in, and the steering keys.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "common/rounding.h"
#include "common/short_names.h"
#include "platform/runtime/runtime.h"

inline constexpr int16_t kMapColumns = 32;
inline constexpr int16_t kMapRows = 20;
inline constexpr int16_t kTileSize = 20;
// Bytes of one 20 x 20 block, held as a real as the programs do.
inline constexpr float kTileBlockBytes = 402;

// map(c, r): column c 0..31, row r 0..19, stored row after row.
struct TileMap {
  std::array<int16_t, kMapColumns * kMapRows> cells{};

  int16_t& operator()(int16_t c, int16_t r) { return cells[r * kMapColumns + c]; }
  int16_t operator()(int16_t c, int16_t r) const { return cells[r * kMapColumns + c]; }
};

// The top-left corner of the view: in tiles for tile_hop, in map pixels for tile_glide.
struct ViewPosition {
  int16_t vx = 0;
  int16_t vy = 0;
};

// Everything the start builds and the frame loop uses, kept for the whole run.
struct TileWorld {
  std::unique_ptr<Page> page = MakePage();
  std::unique_ptr<BlockBuffer> tiles = MakeBlockBuffer();  // Block 0 at 0, Block 1 at 402
  TileMap map;
};

// The single-precision statements of a view's loop for each tile it draws:
// the map read, the block's position and offset worked out, the loop's step.
inline constexpr std::size_t kStatementsPerTile = 4;

// Byte offset of tile t's block in the tile set: round(t * 402).
inline uint16_t TileOffset(int16_t t) {
  return static_cast<uint16_t>(RoundToInt32(static_cast<float>(t) * kTileBlockBytes));
}

// Draws tile 0 (colours 40 to 45) at x 0..19 and tile 1 (colours 20 to 25) at
// x 21..40 of rows 0..19 of the screen; column 20 stays undrawn. 800 random
// numbers, row by row, tile 0 first.
void MakeTiles(platform::Runtime& rt);

// Fills the map row by row with round(rnd * 2 - 1), negatives made 0: 640 random numbers.
void MakeMap(platform::Runtime& rt, TileMap& map);

// The common start: switches to the 320 x 200 x 256 mode, makes the tiles on
// the screen, grabs them into the tile set and makes the map.
TileWorld StartTileWorld(platform::Runtime& rt);

// Moves the view by `step` for "a" (left), "d" (right), "w" (up) and "s"
// (down). The comparisons are exact: capitals and two-character keys such as
// the arrows do nothing.
void SteerView(const std::string& key, ViewPosition& view, int16_t step);

using DrawViewRoutine = void (*)(ViewPosition& view, const TileMap& map, const BlockBuffer& tiles,
                                 Page& page);

// The frame loop of both programs, without any delay: read one key without
// waiting, steer the view (which starts at 0, 0) by `step`, compose the view
// into the page with `draw_view` (which clamps first), copy the page to the
// screen; Escape returns after the frame of its pass is shown.
void RunFrameLoop(platform::Runtime& rt, TileWorld& world, int16_t step, DrawViewRoutine draw_view);
