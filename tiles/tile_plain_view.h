// The tile programs' view written out pixel by pixel: each pixel of the
// picture is looked up in the map and its tile. The tests check the programs'
// views against it, and the benchmark measures the composed frame against it.
#pragma once

#include <cstdint>

#include "common/short_names.h"
#include "tiles/tile_world.h"

namespace tiles_plain {

// The colour of map pixel (mx, my) of the 640 x 400 map.
inline uint8_t MapPixel(const TileWorld& world, int mx, int my) {
  const int16_t t = world.map(static_cast<int16_t>(mx / 20), static_cast<int16_t>(my / 20));
  return world.tiles->bytes[402 * t + 2 + (my % 20) * 20 + mx % 20];
}

// The 320 x 200 view of the map from map pixel (mx, my) on.
inline void DrawPlainView(const TileWorld& world, int mx, int my, Page& page) {
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) page[static_cast<uint16_t>(320 * y + x)] = MapPixel(world, mx + x, my + y);
  }
}

}  // namespace tiles_plain
