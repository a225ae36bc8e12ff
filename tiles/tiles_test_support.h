// Test helpers for tile_hop and tile_glide: the tiles and map worked out
// straight from the random generator, and a pixel-for-pixel check of a
// picture against the map.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>

#include "platform/machine/random.h"
#include "tiles/tile_plain_view.h"
#include "tiles/tile_world.h"

namespace tiles_test {

// The tiles and map an unseeded generator must give: 400 colours of tile 0,
// 400 of tile 1 (row by row), then 640 map cells, 1 exactly when rnd > 0.75.
inline TileWorld GeneratorWorld() {
  platform::RandomGenerator random;
  TileWorld world;
  for (int t = 0; t < 2; ++t) {
    uint8_t* block = &world.tiles->bytes[402 * t];
    block[0] = 20;
    block[1] = 20;
    float base = t == 0 ? 40.0f : 20.0f;
    for (int i = 0; i < 400; ++i) {
      float r = random.Next();
      block[2 + i] = static_cast<uint8_t>(std::nearbyint(r * 5.0f + base));
    }
  }
  for (int16_t& cell : world.map.cells) cell = random.Next() > 0.75f ? 1 : 0;
  return world;
}

inline const TileWorld& Reference() {
  static const TileWorld world = GeneratorWorld();
  return world;
}

using tiles_plain::MapPixel;

// Whether the 320 x 200 picture shows the map from map pixel (mx, my) on.
inline testing::AssertionResult ShowsMapFrom(const uint8_t* picture, int mx, int my) {
  int wrong = 0;
  std::ostringstream first;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      int expected = MapPixel(Reference(), mx + x, my + y);
      int shown = picture[320 * y + x];
      if (shown != expected && wrong++ == 0) {
        first << "pixel (" << x << ", " << y << ") is " << shown << ", map pixel ("
              << mx + x << ", " << my + y << ") is " << expected;
      }
    }
  }
  if (wrong == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << wrong << " pixels differ from the map seen from (" << mx
                                     << ", " << my << "); first: " << first.str();
}

inline testing::AssertionResult ShowsMapFrom(const Page& page, int mx, int my) {
  return ShowsMapFrom(page.bytes, mx, my);
}

}  // namespace tiles_test
