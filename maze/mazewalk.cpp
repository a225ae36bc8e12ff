// mazewalk: walk through a small maze seen in the first person. Each frame is
// cast into an off-screen page and shown with one copy, so it never flickers.
#include "maze/mazewalk.h"

#include "common/short_names.h"
#include "pagelib/short_names.h"
#include "platform/runtime/runtime.h"

void RunMazewalk(platform::Runtime& rt) {
  // Start: the page, the player in the middle of cell (4, 5) looking along 40 degrees, the maze.
  const std::unique_ptr<Page> page = MakePage();
  mazewalk::Player player;
  const mazewalk::Map map = mazewalk::BuiltInMap();
  const mazewalk::RayTables tables;
  rt.SetGraphicsMode();

  // Frame loop, without any delay, until Escape.
  bool escape = false;
  while (!escape) {
    mazewalk::ComposeFrame(*page, map, player, tables);
    CopyPage(*page, rt.screen());
    escape = mazewalk::ApplyKey(rt.ReadKey(), player, map);
  }

  rt.SetTextMode();
}
