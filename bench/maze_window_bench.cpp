// One maze_window frame into the back buffer at the start position
// (background, 320 wall slices, and the map view of the mode), flip excluded,
// against the same frame drawn as written, one stretched slice per column,
// and against one page copy.
#include <benchmark/benchmark.h>


#include "bench/ratios.h"
#include "maze/maze_window/maze_window.h"
#include "platform/machine/test_host.h"

namespace {

void MazeWindowFrame(benchmark::State& state, bool full_screen, bool slice_by_slice) {
  platform::TestHost host;
  platform::Machine machine(host);
  platform::forms::Application app(machine, MAZE_WINDOW_DATA_DIR);
  maze_window::FrmMazewalk view(app);
  view.SetUpView(full_screen);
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
