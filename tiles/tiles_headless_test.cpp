// tile_hop and tile_glide run whole through the headless host, as from the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/headless/headless_run.h"
#include "tiles/tile_glide.h"
#include "tiles/tile_hop.h"
#include "tiles/tiles_test_support.h"

namespace {

using tiles_test::ShowsMapFrom;

TEST(TilesHeadless, EachProgramEndsShowingTheViewOfItsKeys) {
  struct Case {
    platform::host::DosProgramInfo program;
    const char* keys;
    int mx, my;  // the map pixel at the screen's top-left corner
  };
  const Case cases[] = {
      {{"tile_hop", "", &RunTileHop}, "d*20 s*3 esc", 16 * 20, 3 * 20},
      {{"tile_glide", "", &RunTileGlide}, "d s*99 esc", 2, 198},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.program.name << " --keys \"" << c.keys << "\"");
    std::string dump = testing::TempDir() + c.program.name + ".raw";
    platform::host::HeadlessRun run =
        platform::host::RunHeadless(c.program, {"--keys", c.keys, "--dump", dump});
    EXPECT_EQ(run.exit_status, 0) << run.error_output;
    ASSERT_EQ(run.dump.size(), 64768u);
    EXPECT_TRUE(ShowsMapFrom(run.dump.data(), c.mx, c.my));
  }
}

}  // namespace
