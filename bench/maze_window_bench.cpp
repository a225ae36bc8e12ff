// One maze_window frame into the back buffer at the start position
// (background, 320 wall slices, and the map view of the mode), flip excluded,
// against the same frame drawn as written, one stretched slice per column,
// and against one page copy.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/ratios.h"
#include "maze/maze_window/maze_window.h"
#include "platform/host/sdl_bitmap_reader.h"
#include "platform/machine/test_host.h"

namespace {

void MazeWindowFrame(benchmark::State& state, bool full_screen, bool slice_by_slice) {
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
    if (slice_by_slice) {
      view.display.BlitPicture(2, 0, 0, false);
      for (const maze_window::WallStrip& s : view.maze.CastStrips()) {
        view.display.BlitSlice(1, s.column, s.top, s.bottom, s.u);
      }
      if (!full_screen) view.Drawmap();
    } else {
      view.DrawFrame();
    }
    benchmark::ClobberMemory();
  }
}

void BM_MazeWindowFrame320(benchmark::State& state) { MazeWindowFrame(state, true, false); }
void BM_MazeWindowFrame640(benchmark::State& state) { MazeWindowFrame(state, false, false); }
void BM_MazeWindowPlainFrame320(benchmark::State& state) { MazeWindowFrame(state, true, true); }
void BM_MazeWindowPlainFrame640(benchmark::State& state) { MazeWindowFrame(state, false, true); }

BENCHMARK(BM_MazeWindowFrame320);
BENCHMARK(BM_MazeWindowFrame640);
BENCHMARK(BM_MazeWindowPlainFrame320);
BENCHMARK(BM_MazeWindowPlainFrame640);
BENCH_RATIO(BM_MazeWindowFrame320, BM_MazeWindowPlainFrame320, 0.6);
BENCH_RATIO(BM_MazeWindowFrame640, BM_MazeWindowPlainFrame640, 0.6);
BENCH_RATIO(BM_MazeWindowFrame320, BM_CopyPage, 30);
BENCH_RATIO(BM_MazeWindowFrame640, BM_CopyPage, 60);

}  // namespace
