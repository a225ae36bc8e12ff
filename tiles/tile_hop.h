// tile_hop: a 16 x 10-tile window onto the 32 x 20 tile map, moved a whole tile a key.
#pragma once

#include "common/short_names.h"
#include "platform/runtime/runtime.h"
#include "tiles/tile_world.h"

namespace tile_hop {

// Clamps the view (in tiles) to 0..16 x 0..10 and stores it, then pastes the
// 16 x 10 tiles it shows into the page, covering all of it.
void DrawView(ViewPosition& view, const TileMap& map, const BlockBuffer& tiles, Page& page);

}  // namespace tile_hop

void RunTileHop(platform::Runtime& rt);
