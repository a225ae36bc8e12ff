// The page library against memcpy and memset of one picture, and the block and
// span routines against one page copy. Every page and buffer is 4096-byte
// aligned, as the programs' pages and the screen are.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "bench/ratios.h"
#include "common/short_names.h"
#include "pagelib/short_names.h"

namespace {

// A width x height block at offset 0; with `holes`, every third pixel is colour 0.
std::unique_ptr<BlockBuffer> Block(int width, int height, bool holes) {
  auto buffer = MakeBlockBuffer();
  (*buffer)[0] = static_cast<uint8_t>(width);
  (*buffer)[1] = static_cast<uint8_t>(height);
  for (int i = 0; i < width * height; ++i) {
    const auto colour = static_cast<uint8_t>(1 + i % 255);
    (*buffer)[static_cast<uint16_t>(2 + i)] = holes && i % 3 == 0 ? 0 : colour;
  }
  return buffer;
}

void BM_Memcpy64000(benchmark::State& state) {
  auto source = std::make_unique<Segment>();
  auto target = std::make_unique<Segment>();
  source->bytes[0] = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(source->bytes);
    std::memcpy(target->bytes, source->bytes, kPictureBytes);
    benchmark::DoNotOptimize(target->bytes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy64000);

void BM_CopyPage(benchmark::State& state) {
  auto source = MakePage();
  auto target = MakePage();
  (*source)[0] = 1;
  for (auto _ : state) {
    CopyPage(*source, *target);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyPage);
BENCH_RATIO(BM_CopyPage, BM_Memcpy64000, 1.1);

void BM_Memset64000(benchmark::State& state) {
  auto target = std::make_unique<Segment>();
  int colour = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(colour);
    std::memset(target->bytes, colour & 0xFF, kPictureBytes);
    benchmark::DoNotOptimize(target->bytes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memset64000);

void BM_FillPage(benchmark::State& state) {
  auto page = MakePage();
  int16_t colour = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(colour);
    FillPage(*page, colour);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillPage);
BENCH_RATIO(BM_FillPage, BM_Memset64000, 1.1);

// One block call per iteration at (x, y).
void PutBlockAt(benchmark::State& state, int width, int height, int16_t x, int16_t y,
                bool transparent) {
  auto page = MakePage();
  auto buffer = Block(width, height, transparent);
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    if (transparent) {
      PutBlockTransparent(*page, x, y, *buffer, 0);
    } else {
      PutBlock(*page, x, y, *buffer, 0);
    }
    benchmark::ClobberMemory();
  }
}

// The programs' tiles are 20 x 20.
void BM_PutBlock20Inside(benchmark::State& state) { PutBlockAt(state, 20, 20, 150, 90, false); }
BENCHMARK(BM_PutBlock20Inside);
BENCH_RATIO(BM_PutBlock20Inside, BM_CopyPage, 0.05);

// Over the bottom-left corner: 12 of 20 columns and 10 of 20 rows show.
void BM_PutBlock20Clipped(benchmark::State& state) { PutBlockAt(state, 20, 20, -8, 190, false); }
BENCHMARK(BM_PutBlock20Clipped);
BENCH_RATIO(BM_PutBlock20Clipped, BM_CopyPage, 0.05);

void BM_PutBlockTransparent20(benchmark::State& state) { PutBlockAt(state, 20, 20, 150, 90, true); }
BENCHMARK(BM_PutBlockTransparent20);
BENCH_RATIO(BM_PutBlockTransparent20, BM_CopyPage, 0.1);

// A block of no size the programs use, 45 x 30 (1350 pixels, 3.4 tiles' worth),
// at an odd column: the general row moves.
void BM_PutBlock45x30Inside(benchmark::State& state) { PutBlockAt(state, 45, 30, 151, 90, false); }
BENCHMARK(BM_PutBlock45x30Inside);
BENCH_RATIO(BM_PutBlock45x30Inside, BM_CopyPage, 0.1);

void BM_PutBlockTransparent45x30(benchmark::State& state) {
  PutBlockAt(state, 45, 30, 151, 90, true);
}
BENCHMARK(BM_PutBlockTransparent45x30);
BENCH_RATIO(BM_PutBlockTransparent45x30, BM_CopyPage, 0.2);

void BM_HLine320(benchmark::State& state) {
  auto page = MakePage();
  int16_t colour = 7;
  for (auto _ : state) {
    benchmark::DoNotOptimize(colour);
    HLine(*page, 0, 319, 100, colour);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HLine320);

void BM_VLine200(benchmark::State& state) {
  auto page = MakePage();
  int16_t colour = 7;
  for (auto _ : state) {
    benchmark::DoNotOptimize(colour);
    VLine(*page, 160, 0, 199, colour);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_VLine200);

}  // namespace
