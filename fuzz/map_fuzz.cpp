// maze_window's map reader on arbitrary map files, in both views: a file is
// either refused with one of the reader's errors naming it, or fills exactly
// the used square. A map it takes is then walked: turning round and pushing
// forward into every direction, the player never ends up in a wall cell or
// outside the map, and every frame is cast and drawn.
#include <cstdint>
#include <string>

#include "common/rounding.h"
#include "fuzz/fuzz_support.h"
#include "maze/maze_window/maze_window.h"
#include "platform/forms/forms.h"
#include "platform/machine/errors.h"
#include "platform/machine/machine.h"
#include "platform/machine/test_host.h"

namespace {

struct Setting {
  Setting() {
    view.maze.BuildTables();
    view.display.InitDisplay(view, 640, 480, 16);
    view.display.LoadSurface(MAZE_WINDOW_DATA_DIR "\\wall.bmp", 64, 64);
    view.display.LoadSurface(MAZE_WINDOW_DATA_DIR "\\cloud2.bmp", 320, 200);
  }
  platform::TestHost host;
  platform::Machine machine{host};
  platform::forms::Application app{machine, MAZE_WINDOW_DATA_DIR};
  maze_window::FrmMazewalk view{app};
};

bool IsReaderError(const std::string& what, const std::string& path) {
  for (const char* reason : {"Input past end of file", "Bad number", "Overflow"}) {
    if (what == reason + (": " + path)) return true;
  }
  return false;
}

bool FreeCell(const maze_window::Dererori& maze, float x, float y) {
  const int64_t cx = RoundToInt32(x) / 64;
  const int64_t cy = RoundToInt32(y) / 64;
  return maze_window::Dererori::InMap(cx, cy) && maze.Map(static_cast<int>(cx), static_cast<int>(cy)) == 0;
}

void Walk(maze_window::FrmMazewalk& view) {
  maze_window::Dererori& maze = view.maze;
  maze.PlayerX = 128;
  maze.PlayerY = 128;
  maze.PlayerAngle = 480;
  const bool start_free = FreeCell(maze, maze.PlayerX, maze.PlayerY);
  // Eight headings an eighth of a turn apart (16 turns of 15 units), a push
  // of 40 steps along each: enough to reach and press against far walls.
  for (int heading = 0; heading < 8; ++heading) {
    view.rkey = true;
    for (int turn = 0; turn < 16; ++turn) view.MoveOrTurn();
    view.rkey = false;
    view.ukey = true;
    for (int step = 0; step < 40; ++step) {
      view.MoveOrTurn();
      if (start_free) fuzz::Check(FreeCell(maze, maze.PlayerX, maze.PlayerY), "the player walked into a wall");
    }
    view.ukey = false;
    fuzz::Check(maze.PlayerAngle >= 0 && maze.PlayerAngle <= maze_window::kAngleUnits, "angle out of range");
    view.dMap = heading % 2 == 0;
    view.DrawFrame();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Setting setting;
  maze_window::FrmMazewalk& view = setting.view;
  const std::string path = fuzz::WriteScratchFile("Map.dat", data, size).string();

  for (bool full_screen : {true, false}) {
    for (int y = 0; y < maze_window::kMapHeight; ++y) {
      for (int x = 0; x < maze_window::kMapWidth; ++x) view.maze.Map(x, y) = 0;
    }
    view.FullScreen = full_screen;
    try {
      view.maze.LoadMap(path, full_screen);
    } catch (const platform::RuntimeError& error) {
      if (!IsReaderError(error.what(), path)) fuzz::Fail(std::string("unexpected error: ") + error.what());
      continue;
    }
    const int n = view.maze.MapSize;
    fuzz::Check(n == (full_screen ? 20 : 10), "map size");
    for (int y = 0; y < maze_window::kMapHeight; ++y) {
      for (int x = n; x < maze_window::kMapWidth; ++x) fuzz::Check(view.maze.Map(x, y) == 0, "a cell past the square");
    }
    for (int y = n; y < maze_window::kMapHeight; ++y) {
      for (int x = 0; x < n; ++x) fuzz::Check(view.maze.Map(x, y) == 0, "a cell below the square");
    }
    Walk(view);
  }
  return 0;
}
