// One mazewalk frame at the start position (fill, 320 rays, their spans and
// the copy to the screen) against the plain caster's frame, written pixel by
// pixel and copied the same way, and against one page copy.
#include <benchmark/benchmark.h>

#include "bench/ratios.h"
#include "common/short_names.h"
#include "maze/mazewalk.h"
#include "maze/mazewalk_plain_view.h"
#include "pagelib/short_names.h"

namespace {

void BM_MazewalkFrame(benchmark::State& state) {
  const mazewalk::Map map = mazewalk::BuiltInMap();
  const mazewalk::RayTables tables;
  const mazewalk::Player player;
  auto page = MakePage();
  auto screen = MakePage();
  for (auto _ : state) {
    mazewalk::ComposeFrame(*page, map, player, tables);
    CopyPage(*page, *screen);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MazewalkFrame);

void BM_MazewalkPlainFrame(benchmark::State& state) {
  const mazewalk::Map map = mazewalk::BuiltInMap();
  const mazewalk::Player player;
  auto page = MakePage();
  auto screen = MakePage();
  for (auto _ : state) {
    mazewalk::DrawPlainFrame(*page, mazewalk::PlainView(map, player));
    CopyPage(*page, *screen);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MazewalkPlainFrame);

BENCH_RATIO(BM_MazewalkFrame, BM_MazewalkPlainFrame, 0.6);
BENCH_RATIO(BM_MazewalkFrame, BM_CopyPage, 20);

}  // namespace
