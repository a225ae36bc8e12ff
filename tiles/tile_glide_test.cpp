#include "tiles/tile_glide.h"

#include <gtest/gtest.h>

#include <string>

#include "pagelib/pagelib.h"
#include "tiles/tiles_test_support.h"

namespace {

using tiles_test::Reference;
using tiles_test::ShowsMapFrom;
using tiles_test::TestMachine;

// A whole run: the keys typed, the view (in map pixels) of the last frame
// shown, and how many keys are left unread when Escape has ended the program.
TEST(TileGlide, RunShowsTheViewTheKeysLeadTo) {
  struct Case { const char* keys; int vx, vy; size_t unread; };
  const Case cases[] = {
      {"esc", 0, 0, 0},               // first frame: tile columns 0..15, rows 0..9
      {"a w esc", 0, 0, 0},
      {"d esc", 2, 0, 0},             // 17 columns, the first from x = -2
      {"d*160 esc", 320, 0, 0},
      {"d*170 esc", 320, 0, 0},       // stops at 320: tile columns 16..31
      {"d*170 a esc", 318, 0, 0},
      {"s*99 esc", 0, 198, 0},
      {"s*100 esc", 0, 199, 0},       // the step to 200 is clamped to 199
      {"s*120 esc", 0, 199, 0},
      {"s*100 w esc", 0, 197, 0},
      {"s*100 w*99 esc", 0, 1, 0},
      {"s*100 w*100 esc", 0, 0, 0},
      {"d s*99 esc", 2, 198, 0},
      {"A D W S esc", 0, 0, 0},
      {"right down left up s esc", 0, 2, 0},
      {"s esc s s", 0, 2, 2},         // nothing after Escape is read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestMachine m(c.keys);
    ASSERT_NO_THROW(RunTileGlide(m.rt));
    EXPECT_TRUE(ShowsMapFrom(m.machine.video(), c.vx, c.vy));
    EXPECT_EQ(m.host.keys.size(), c.unread);
  }
}

// One frame at each position, compared pixel for pixel with the map: odd
// offsets cut the edge tiles part-way, and the page is covered everywhere.
TEST(TileGlide, DrawViewShowsTheMapFromAnyPixel) {
  struct Case { int16_t vx, vy; int16_t clamped_vx, clamped_vy; };
  const Case cases[] = {
      {7, 13, 7, 13},       {1, 1, 1, 1},         {19, 19, 19, 19},     {20, 20, 20, 20},
      {319, 197, 319, 197}, {320, 199, 320, 199}, {321, 200, 320, 199}, {-1, -2, 0, 0},
      {-32768, 32767, 0, 199}, {32767, -32768, 320, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "view (" << c.vx << ", " << c.vy << ")");
    auto page = MakePage();
    FillPage(*page, 255);
    ViewPosition view{c.vx, c.vy};
    tile_glide::DrawView(view, Reference().map, *Reference().tiles, *page);
    EXPECT_EQ(view.vx, c.clamped_vx);
    EXPECT_EQ(view.vy, c.clamped_vy);
    EXPECT_TRUE(ShowsMapFrom(*page, c.clamped_vx, c.clamped_vy));
  }
}

}  // namespace
