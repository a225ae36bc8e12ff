// One maze_window frame into the back buffer at the start position
// (background, 320 wall slices, and the map view of the mode), flip excluded,
// against one page copy.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/ratios.h"
#include "maze/maze_window/maze_window.h"
#include "platform/host/sdl_bitmap_reader.h"
#include "platform/machine/test_host.h"

namespace {

void MazeWindowFrame(benchmark::State& state, bool full_screen) {
  platform::TestHost host;
  platform::Machine machine(host);
  const std::string folder = MAZE_WINDOW_DATA_DIR;
  platform::forms::Application app(machine, folder, &platform::host::ReadSdlBitmap);
  maze_window::FrmMazewalk view(app);
  view.FullScreen = full_screen;
  view.maze.LoadMap(folder + (full_screen ? "\\Map.dat" : "\\Map2.dat"), full_screen);
  view.display.InitDisplay(view, full_screen ? 320 : 640, full_screen ? 200 : 480, 16);
  view.display.LoadSurface(folder + "\\wall.bmp", 64, 64);
  view.display.LoadSurface(folder + "\\cloud2.bmp", 320, 200);
  view.maze.BuildTables();
  for (auto _ : state) {
    view.DrawFrame();
    benchmark::ClobberMemory();
  }
}

void BM_MazeWindowFrame320(benchmark::State& state) { MazeWindowFrame(state, true); }
void BM_MazeWindowFrame640(benchmark::State& state) { MazeWindowFrame(state, false); }

BENCHMARK(BM_MazeWindowFrame320);
BENCHMARK(BM_MazeWindowFrame640);
BENCH_RATIO(BM_MazeWindowFrame320, BM_CopyPage, 30);
BENCH_RATIO(BM_MazeWindowFrame640, BM_CopyPage, 60);

}  // namespace
