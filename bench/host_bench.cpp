// The window host's costs: presenting a 256-colour frame into the window's
// 32-bit texture, beside SDL's own 8-bit to 32-bit blit of the same frame, and
// a keyboard read that finds nothing.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "bench/ratios.h"
#include "common/page.h"
#include "common/palette.h"
#include "platform/host/frame_texture.h"
#include "platform/host/indexed_pixels.h"
#include "platform/host/options.h"
#include "platform/host/picture_outputs.h"
#include "platform/host/window_host.h"
#include "platform/machine/dac.h"
#include "platform/machine/machine.h"

namespace {

// A picture of every colour in no order, and the standard palette.
struct TestFrame {
  std::unique_ptr<Page> video = MakePage();
  Palette palette = platform::DefaultPalette();
  platform::Frame frame;
  TestFrame() {
    std::mt19937 random(1);
    for (std::size_t i = 0; i < kPictureBytes; ++i) video->bytes[i] = static_cast<uint8_t>(random());
    frame.kind = platform::FrameKind::kIndexed;
    frame.video = video.get();
    frame.palette = &palette;
    frame.width = kScreenWidth;
    frame.height = kScreenHeight;
  }
};

// The window host's path into its texture, on a renderer that draws into
// memory, so no display is needed.
void BM_PresentFrame(benchmark::State& state) {
  TestFrame test;
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 960, 720, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  if (!renderer) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  {
    platform::host::FrameTexture texture(renderer);
    for (auto _ : state) benchmark::DoNotOptimize(texture.Update(test.frame));
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}
BENCHMARK(BM_PresentFrame);

void BM_SdlBlit8to32(benchmark::State& state) {
  TestFrame test;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(test.video->bytes, kScreenWidth, kScreenHeight, 8,
                                                           kScreenWidth, SDL_PIXELFORMAT_INDEX8);
  SDL_Color colours[256];
  for (int i = 0; i < 256; ++i) {
    const Rgb6& entry = test.palette.entries[i];
    colours[i] = {Expand6To8(entry.red), Expand6To8(entry.green), Expand6To8(entry.blue), 255};
  }
  SDL_SetPaletteColors(source->format->palette, colours, 0, 256);
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  for (auto _ : state) benchmark::DoNotOptimize(SDL_BlitSurface(source, nullptr, target, nullptr));
  SDL_FreeSurface(target);
  SDL_FreeSurface(source);
}
BENCHMARK(BM_SdlBlit8to32);

// The portable colour-table loop alone, which processors without AVX-512 VBMI use.
void BM_IndexedPixelsTable(benchmark::State& state) {
  TestFrame test;
  std::vector<uint32_t> pixels(kPictureBytes);
  platform::host::IndexedPixels converter(platform::host::IndexedPixels::Method::kTable);
  for (auto _ : state) {
    converter.Convert(*test.video, test.palette, pixels.data(), kScreenWidth * 4);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_IndexedPixelsTable);

// machine.ReadKey() on the window host (SDL's display without a screen): the
// events are fetched at most once a millisecond and the picture scanned out
// at 70 a second, both counted in.
void BM_PollEmpty(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);  // SDL_VIDEODRIVER=x11 measures it on a real display
  platform::host::Options options;
  options.scale = 1;
  platform::host::PictureOutputs outputs(options, false);
  try {
    platform::host::WindowHost host(options, "host_bench", outputs);
    platform::Machine machine(host);
    host.Attach(machine);
    machine.SetGraphicsMode();
    for (auto _ : state) benchmark::DoNotOptimize(machine.ReadKey());
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}
BENCHMARK(BM_PollEmpty);

}  // namespace

BENCH_RATIO(BM_PresentFrame, BM_SdlBlit8to32, 0.5);
