// One tile_glide frame: the view composed at an odd offset (17 x 11 tiles,
// every edge tile clipped) and the page copied to the screen, against the same
// view looked up pixel by pixel and copied the same way, and against one page copy.
#include <benchmark/benchmark.h>

#include "bench/ratios.h"
#include "pagelib/short_names.h"
#include "platform/machine/machine.h"
#include "platform/machine/test_host.h"
#include "platform/runtime/runtime.h"
#include "tiles/tile_glide.h"
#include "tiles/tile_plain_view.h"
#include "tiles/tile_world.h"

namespace {

void TileGlideFrame(benchmark::State& state, bool pixel_by_pixel) {
  platform::TestHost host;
  platform::Machine machine(host);
  platform::Runtime rt(machine);
  TileWorld world = StartTileWorld(rt);
  auto screen = MakePage();
  for (auto _ : state) {
    ViewPosition view{157, 93};
    if (pixel_by_pixel) {
      tiles_plain::DrawPlainView(world, view.vx, view.vy, *world.page);
    } else {
      tile_glide::DrawView(view, world.map, *world.tiles, *world.page);
    }
    CopyPage(*world.page, *screen);
    benchmark::DoNotOptimize(screen->bytes);
    benchmark::ClobberMemory();
  }
}

void BM_TileGlideFrame(benchmark::State& state) { TileGlideFrame(state, false); }
void BM_TileGlidePlainFrame(benchmark::State& state) { TileGlideFrame(state, true); }
BENCHMARK(BM_TileGlideFrame);
BENCHMARK(BM_TileGlidePlainFrame);

}  // namespace

BENCH_RATIO(BM_TileGlideFrame, BM_TileGlidePlainFrame, 0.1);
BENCH_RATIO(BM_TileGlideFrame, BM_CopyPage, 4);
