#include "tiles/tile_hop.h"

#include <gtest/gtest.h>

#include <string>

#include "pagelib/pagelib.h"
#include "tiles/tiles_test_support.h"

namespace {

using tiles_test::Reference;
using tiles_test::ShowsMapFrom;
using tiles_test::TestMachine;

// A whole run: the keys typed, the view (in tiles) of the last frame shown,
// and how many keys are left unread when Escape has ended the program.
TEST(TileHop, RunShowsTheViewTheKeysLeadTo) {
  struct Case { const char* keys; int vx, vy; size_t unread; };
  const Case cases[] = {
      {"esc", 0, 0, 0},             // first frame: columns 0..15, rows 0..9
      {"a w esc", 0, 0, 0},         // nothing left of or above the map
      {"d esc", 1, 0, 0},
      {"s s d esc", 1, 2, 0},
      {"d*20 esc", 16, 0, 0},       // stops after 16 moves: columns 16..31
      {"s*15 esc", 0, 10, 0},       // stops after 10 moves: rows 10..19
      {"d*20 a esc", 15, 0, 0},     // the clamp is stored, so one step back shows 15
      {"s*15 w esc", 0, 9, 0},
      {"d*16 s*10 d s esc", 16, 10, 0},
      {"A D W S esc", 0, 0, 0},
      {"right down left up d esc", 1, 0, 0},
      {"x 1 space esc", 0, 0, 0},
      {"d esc d d", 1, 0, 2},       // nothing after Escape is read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestMachine m(c.keys);
    ASSERT_NO_THROW(RunTileHop(m.rt));
    EXPECT_TRUE(ShowsMapFrom(m.machine.video(), 20 * c.vx, 20 * c.vy));
    EXPECT_EQ(m.host.keys.size(), c.unread);
  }
}

// DrawView clamps the stored position and then covers the whole page.
TEST(TileHop, DrawViewClampsAndCoversThePage) {
  struct Case { int16_t vx, vy; int16_t clamped_vx, clamped_vy; };
  const Case cases[] = {
      {0, 0, 0, 0},       {16, 10, 16, 10},   {17, 11, 16, 10},  {-1, -1, 0, 0},
      {7, 3, 7, 3},       {-32768, 32767, 0, 10}, {32767, -32768, 16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "view (" << c.vx << ", " << c.vy << ")");
    auto page = MakePage();
    FillPage(*page, 255);
    ViewPosition view{c.vx, c.vy};
    tile_hop::DrawView(view, Reference().map, *Reference().tiles, *page);
    EXPECT_EQ(view.vx, c.clamped_vx);
    EXPECT_EQ(view.vy, c.clamped_vy);
    EXPECT_TRUE(ShowsMapFrom(*page, 20 * c.clamped_vx, 20 * c.clamped_vy));
  }
}

}  // namespace
