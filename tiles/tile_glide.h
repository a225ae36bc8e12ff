// tile_glide: the window onto the 32 x 20 tile map (640 x 400 pixels), moved two pixels a key.
#pragma once

#include "common/short_names.h"
#include "platform/runtime/runtime.h"
#include "tiles/tile_world.h"

namespace tile_glide {

// Clamps the view (in map pixels) to 0..320 x 0..199 and stores it, then
// pastes the 16 or 17 x 10 or 11 tiles under the window into the page,
// the edge tiles cut off by PutBlock's clipping. Covers the whole page.
void DrawView(ViewPosition& view, const TileMap& map, const BlockBuffer& tiles, Page& page);

}  // namespace tile_glide

void RunTileGlide(platform::Runtime& rt);
