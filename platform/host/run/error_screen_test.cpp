#include "platform/host/run/error_screen.h"

#include <gtest/gtest.h>

#include "platform/machine/test_host.h"

namespace platform::host {
namespace {

TEST(ErrorScreenTest, RowsBreakAtBlanksAndPathSeparators) {
  struct Case {
    const char* text;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"short", {"short"}},
      {"maze_window: File not found: /home/someone/projects/pagedemos/data/Map.dat",
       {"maze_window: File not found: /home/", "someone/projects/pagedemos/data/Map.dat"}},
      {"flipbook: File not found: D:\\Pictures\\Holidays\\Test.bmp",
       {"flipbook: File not found: D:\\Pictures\\", "Holidays\\Test.bmp"}},
      {"x: File not found: /a/very/long/folder/name/that/goes/on/and/on/and/on/and/on/Map.dat",
       {"x: File not found: /a/very/long/folder/", "name/that/goes/on/and/on/and/on/and/on/", "Map.dat"}},
      {"a_name_without_any_place_to_break_it_at_all_x", {"a_name_without_any_place_to_break_it_at_", "all_x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(BreakIntoRows(c.text, 40), c.rows) << c.text;
}

TEST(ErrorScreenTest, EachRowStartsOnANewTextRow) {
  TestHost host;
  Machine machine(host);
  Runtime runtime(machine);
  DrawErrorScreen(runtime, "maze_window: File not found: /home/someone/projects/pagedemos/data/Map.dat");
  // Two rows of the report, a blank one, "Press a key.": the cursor is on the fifth.
  EXPECT_EQ(runtime.cursor_row(), 5);
  // The second row begins with 's' in column 1: its glyph has pixels in the cell at (0, 8).
  bool drawn = false;
  for (int y = 8; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) drawn |= machine.video().bytes[y * 320 + x] != 0;
  }
  EXPECT_TRUE(drawn);
}

}  // namespace
}  // namespace platform::host
