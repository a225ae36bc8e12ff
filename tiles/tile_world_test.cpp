/*
 * Checks the shared start and steering against a reference world, the screen and the random
 * generator. Most tests start a world on a fresh test machine and examine its tiles, map or
 * screen. The last one runs both programs to Escape and compares what they leave behind.
 */
#include "tiles/tile_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/machine/random.h"
#include "tests/support/test_machine.h"
#include "tiles/tile_glide.h"
#include "tiles/tile_hop.h"
#include "tiles/tiles_test_support.h"

namespace {

using tiles_test::Reference;
using tiles_test::ShowsMapFrom;

TEST(TileWorld, TileOffsetsAreMultiplesOfTheBlockSize) {
  EXPECT_EQ(TileOffset(0), 0);
  EXPECT_EQ(TileOffset(1), 402);
}

TEST(TileWorld, StartBuildsTheTilesAndMapFromTheGeneratorInOrder) {
  TestMachine m;
  TileWorld world = StartTileWorld(m.rt);
  // 804 bytes are the two blocks of 402, headers included.
  EXPECT_EQ(0, std::memcmp(world.tiles->bytes, Reference().tiles->bytes, 804));
  EXPECT_EQ(world.map.cells, Reference().map.cells);
  EXPECT_TRUE(m.machine.InGraphicsMode());
}

TEST(TileWorld, TilesUseTheirOwnColourRanges) {
  TestMachine m;
  TileWorld world = StartTileWorld(m.rt);
  struct Range { uint16_t offset; int low, high; };
  for (Range range : {Range{0, 40, 45}, Range{402, 20, 25}}) {
    SCOPED_TRACE(range.offset);
    const uint8_t* block = &world.tiles->bytes[range.offset];
    // A block opens with two size bytes, both 20, and its 400 pixels follow from byte 2.
    EXPECT_EQ(block[0], 20);
    EXPECT_EQ(block[1], 20);
    auto [low, high] = std::minmax_element(block + 2, block + 402);
    // Equality asks that both ends of the range really occur: for tile 0, a 40 needs a random
    // number of about 0.1 or less and a 45 one of about 0.9 or more.
    EXPECT_EQ(*low, range.low);
    EXPECT_EQ(*high, range.high);
  }
}

TEST(TileWorld, TilePicturesStayOnTheScreenWithColumn20Undrawn) {
  TestMachine m;
  TileWorld world = StartTileWorld(m.rt);
  const Page& screen = m.machine.video();
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      ASSERT_EQ(screen.bytes[320 * y + x], world.tiles->bytes[2 + 20 * y + x]);
      // Tile 1's pixels start at 404, which is its block offset 402 plus the two size bytes.
      ASSERT_EQ(screen.bytes[320 * y + 21 + x], world.tiles->bytes[404 + 20 * y + x]);
    }
    EXPECT_EQ(screen.bytes[320 * y + 20], 0) << "row " << y;
    // Tile 1 ends at column 40, so column 41 shows that nothing was drawn past it.
    EXPECT_EQ(screen.bytes[320 * y + 41], 0) << "row " << y;
  }
  EXPECT_EQ(screen.bytes[320 * 20], 0);
}

TEST(TileWorld, MapHoldsOnlyZeroAndOneAboutAQuarterOnes) {
  TestMachine m;
  const TileMap map = StartTileWorld(m.rt).map;
  EXPECT_TRUE(std::all_of(map.cells.begin(), map.cells.end(),
                          [](int16_t cell) { return cell == 0 || cell == 1; }));
  auto ones = std::count(map.cells.begin(), map.cells.end(), 1);
  // A cell becomes 1 only for random numbers from about 0.75 up, so some 160 of the 640 cells are
  // expected; the bounds leave 60 either way.
  EXPECT_GT(ones, 100);
  EXPECT_LT(ones, 220);
}

TEST(TileWorld, SteerViewComparesKeysExactly) {
  struct Case { std::string key; int dx, dy; };
  const Case cases[] = {
      {"a", -3, 0}, {"d", 3, 0}, {"w", 0, -3}, {"s", 0, 3},
      {"A", 0, 0},  {"D", 0, 0}, {"W", 0, 0},  {"S", 0, 0},
      {"", 0, 0},   {"\x1b", 0, 0},
      {std::string("\0K", 2), 0, 0},  // left arrow
      {std::string("\0M", 2), 0, 0},  // right arrow
      {std::string("\0H", 2), 0, 0},  // up arrow
      {std::string("\0P", 2), 0, 0},  // down arrow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key of " << c.key.size() << " chars: " << c.key);
    // Different, nonzero coordinates make a step on the wrong axis or a reset to 0 show up.
    ViewPosition view{5, 7};
    SteerView(c.key, view, 3);
    EXPECT_EQ(view.vx, 5 + c.dx);
    EXPECT_EQ(view.vy, 7 + c.dy);
  }
}

// Both programs draw the 1440 random numbers in the same order, so they show
// the same first frame and leave the generator at the same place.
TEST(TileWorld, BothProgramsBuildTheSameTilesAndMap) {
  platform::RandomGenerator random;
  // Two tiles of 400 pixels and 640 map cells make 1440 numbers, so the next one is what a program
  // must leave for its caller.
  for (int i = 0; i < 1440; ++i) random.Next();
  const float next = random.Next();
  for (platform::DosProgram program : {&RunTileHop, &RunTileGlide}) {
    TestMachine m("esc");
    program(m.rt);
    EXPECT_TRUE(ShowsMapFrom(m.machine.video(), 0, 0));
    // Also shows that drawing the frame took no random numbers of its own.
    EXPECT_EQ(m.rt.Rnd(), next);
  }
}

}  // namespace
