// One tile_glide frame: the view composed at an odd offset (17 x 11 tiles,
// every edge tile clipped) and the page copied to the screen.
#include <benchmark/benchmark.h>

#include "bench/ratios.h"
#include "pagelib/pagelib.h"
#include "platform/machine/machine.h"
#include "platform/machine/test_host.h"
#include "platform/runtime/runtime.h"
#include "tiles/tile_glide.h"
#include "tiles/tile_world.h"

namespace {

void BM_TileGlideFrame(benchmark::State& state) {
  platform::TestHost host;
  platform::Machine machine(host);
  platform::Runtime rt(machine);
  TileWorld world = StartTileWorld(rt);
  auto screen = MakePage();
  for (auto _ : state) {
    ViewPosition view{157, 93};
    tile_glide::DrawView(view, world.map, *world.tiles, *world.page);
    CopyPage(*world.page, *screen);
    benchmark::DoNotOptimize(screen->bytes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TileGlideFrame);

}  // namespace

BENCH_RATIO(BM_TileGlideFrame, BM_CopyPage, 4);
