// tile_hop and tile_glide side by side: whole runs and single views, each
// compared pixel for pixel with the map worked out from the generator.
#include <gtest/gtest.h>

#include <string>

#include "pagelib/short_names.h"
#include "tests/support/headless_program.h"
#include "tests/support/raw_pictures.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_machine.h"
#include "tiles/tile_glide.h"
#include "tiles/tile_hop.h"
#include "tiles/tiles_test_support.h"

namespace {

using tiles_test::Reference;
using tiles_test::ShowsMapFrom;

// A whole run: the keys typed, the view (in map pixels) of the last frame
// shown, and how many keys are left unread when Escape has ended the program.
// A run on a test machine calls the program itself; a run through the
// headless host goes as from the command line (options, key script, --dump)
// and is checked on its dump, which does not tell the keys left unread.
enum class Through { kTestMachine, kHeadlessHost };

struct RunCase {
  const char* program;
  void (*run)(platform::Runtime&);
  const char* keys;
  int vx, vy;
  size_t unread;
  Through through = Through::kTestMachine;
};

constexpr RunCase kRuns[] = {
    // tile_hop moves a tile (20 pixels) a key.
    {"tile_hop", &RunTileHop, "esc", 0, 0, 0},            // first frame: columns 0..15, rows 0..9
    {"tile_hop", &RunTileHop, "a w esc", 0, 0, 0},        // nothing left of or above the map
    {"tile_hop", &RunTileHop, "d esc", 20, 0, 0},
    {"tile_hop", &RunTileHop, "s s d esc", 20, 40, 0},
    {"tile_hop", &RunTileHop, "d*20 esc", 320, 0, 0},     // stops after 16 moves: columns 16..31
    {"tile_hop", &RunTileHop, "s*15 esc", 0, 200, 0},     // stops after 10 moves: rows 10..19
    {"tile_hop", &RunTileHop, "d*20 a esc", 300, 0, 0},   // the clamp is stored, so one step back shows 15
    {"tile_hop", &RunTileHop, "s*15 w esc", 0, 180, 0},
    {"tile_hop", &RunTileHop, "d*16 s*10 d s esc", 320, 200, 0},
    {"tile_hop", &RunTileHop, "A D W S esc", 0, 0, 0},
    {"tile_hop", &RunTileHop, "right down left up d esc", 20, 0, 0},
    {"tile_hop", &RunTileHop, "x 1 space esc", 0, 0, 0},
    {"tile_hop", &RunTileHop, "d esc d d", 20, 0, 2},     // nothing after Escape is read
    {"tile_hop", &RunTileHop, "d*20 s*3 esc", 320, 60, 0, Through::kHeadlessHost},
    // tile_glide moves two pixels a key.
    {"tile_glide", &RunTileGlide, "esc", 0, 0, 0},
    {"tile_glide", &RunTileGlide, "a w esc", 0, 0, 0},
    {"tile_glide", &RunTileGlide, "d esc", 2, 0, 0},      // 17 columns, the first from x = -2
    {"tile_glide", &RunTileGlide, "d*160 esc", 320, 0, 0},
    {"tile_glide", &RunTileGlide, "d*170 esc", 320, 0, 0},  // stops at 320: tile columns 16..31
    {"tile_glide", &RunTileGlide, "d*170 a esc", 318, 0, 0},
    {"tile_glide", &RunTileGlide, "s*99 esc", 0, 198, 0},
    {"tile_glide", &RunTileGlide, "s*100 esc", 0, 199, 0},  // the step to 200 is clamped to 199
    {"tile_glide", &RunTileGlide, "s*120 esc", 0, 199, 0},
    {"tile_glide", &RunTileGlide, "s*100 w esc", 0, 197, 0},
    {"tile_glide", &RunTileGlide, "s*100 w*99 esc", 0, 1, 0},
    {"tile_glide", &RunTileGlide, "s*100 w*100 esc", 0, 0, 0},
    {"tile_glide", &RunTileGlide, "d s*99 esc", 2, 198, 0},
    {"tile_glide", &RunTileGlide, "A D W S esc", 0, 0, 0},
    {"tile_glide", &RunTileGlide, "right down left up s esc", 0, 2, 0},
    {"tile_glide", &RunTileGlide, "s esc s s", 0, 2, 2},
    {"tile_glide", &RunTileGlide, "d s*99 esc", 2, 198, 0, Through::kHeadlessHost},
};

TEST(TileViews, RunShowsTheViewTheKeysLeadTo) {
  for (const RunCase& c : kRuns) {
    SCOPED_TRACE(std::string(c.program) + ": " + c.keys);
    if (c.through == Through::kHeadlessHost) {
      TestFolder folder;
      const HeadlessRun run =
          RunHeadless({c.program, "", c.run}, {"--keys", c.keys, "--dump", (folder.path() / "end.raw").string()});
      EXPECT_EQ(run.exit_status, 0) << run.error_output;
      ASSERT_EQ(run.dump.size(), kRawBytes);
      EXPECT_TRUE(ShowsMapFrom(run.dump.data(), c.vx, c.vy));
      continue;
    }
    TestMachine m(c.keys);
    ASSERT_NO_THROW(c.run(m.rt));
    EXPECT_TRUE(ShowsMapFrom(m.machine.video(), c.vx, c.vy));
    EXPECT_EQ(m.host.keys.size(), c.unread);
  }
}

// One frame at each position (tile_hop's in tiles, tile_glide's in pixels):
// the stored position is clamped and the page shows the map from there,
// covered everywhere, odd offsets cutting the edge tiles part-way.
struct ViewCase {
  const char* program;
  void (*draw)(ViewPosition&, const TileMap&, const BlockBuffer&, Page&);
  int unit;  // map pixels a position step
  int16_t vx, vy;
  int16_t clamped_vx, clamped_vy;
};

constexpr ViewCase kViews[] = {
    {"tile_hop", &tile_hop::DrawView, 20, 0, 0, 0, 0},
    {"tile_hop", &tile_hop::DrawView, 20, 16, 10, 16, 10},
    {"tile_hop", &tile_hop::DrawView, 20, 17, 11, 16, 10},
    {"tile_hop", &tile_hop::DrawView, 20, -1, -1, 0, 0},
    {"tile_hop", &tile_hop::DrawView, 20, 7, 3, 7, 3},
    {"tile_hop", &tile_hop::DrawView, 20, -32768, 32767, 0, 10},
    {"tile_hop", &tile_hop::DrawView, 20, 32767, -32768, 16, 0},
    {"tile_glide", &tile_glide::DrawView, 1, 7, 13, 7, 13},
    {"tile_glide", &tile_glide::DrawView, 1, 1, 1, 1, 1},
    {"tile_glide", &tile_glide::DrawView, 1, 19, 19, 19, 19},
    {"tile_glide", &tile_glide::DrawView, 1, 20, 20, 20, 20},
    {"tile_glide", &tile_glide::DrawView, 1, 319, 197, 319, 197},
    {"tile_glide", &tile_glide::DrawView, 1, 320, 199, 320, 199},
    {"tile_glide", &tile_glide::DrawView, 1, 321, 200, 320, 199},
    {"tile_glide", &tile_glide::DrawView, 1, -1, -2, 0, 0},
    {"tile_glide", &tile_glide::DrawView, 1, -32768, 32767, 0, 199},
    {"tile_glide", &tile_glide::DrawView, 1, 32767, -32768, 320, 0},
};

TEST(TileViews, DrawViewClampsAndCoversThePage) {
  for (const ViewCase& c : kViews) {
    SCOPED_TRACE(testing::Message() << c.program << " view (" << c.vx << ", " << c.vy << ")");
    auto page = MakePage();
    FillPage(*page, 255);
    ViewPosition view{c.vx, c.vy};
    c.draw(view, Reference().map, *Reference().tiles, *page);
    EXPECT_EQ(view.vx, c.clamped_vx);
    EXPECT_EQ(view.vy, c.clamped_vy);
    EXPECT_TRUE(ShowsMapFrom(*page, c.unit * c.clamped_vx, c.unit * c.clamped_vy));
  }
}

}  // namespace
