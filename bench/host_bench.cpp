// The window host's costs: presenting a 256-colour frame into the window's
// 32-bit texture, beside SDL's own 8-bit to 32-bit blit of the same frame, and
// a keyboard read that finds nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <exception>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "bench/ratios.h"
#include "common/short_names.h"
#include "platform/host/formats/picture_outputs.h"
#include "platform/host/options/options.h"
#include "platform/host/window/indexed_pixels.h"
#include "platform/host/window/sdl_measures.h"
#include "platform/host/window/window_host.h"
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

// The window host's path into its texture (the change check, locking, the
// conversion, unlocking), on a renderer that draws into memory, so no display
// is needed. Drawing the texture to the window is the renderer's work and not
// counted. `changing`: every present shows a picture that differs from the
// last in every pixel (two pictures in turn), so every row is converted;
// otherwise the same picture again, which finds nothing to convert.
void PresentFrames(benchmark::State& state, bool changing) {
  TestFrame first;
  TestFrame second;
  for (std::size_t i = 0; i < kPictureBytes; ++i)
    second.video->bytes[i] = static_cast<uint8_t>(first.video->bytes[i] + 1);
  try {
    platform::host::MemoryPresenter presenter;
    benchmark::DoNotOptimize(presenter.Present(second.frame));
    bool odd = false;
    for (auto _ : state) {
      benchmark::DoNotOptimize(presenter.Present(odd || !changing ? first.frame : second.frame));
      odd = !odd;
    }
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}

void BM_PresentFrame(benchmark::State& state) { PresentFrames(state, true); }
BENCHMARK(BM_PresentFrame);

void BM_PresentFrameUnchanged(benchmark::State& state) { PresentFrames(state, false); }
BENCHMARK(BM_PresentFrameUnchanged);

void BM_SdlBlit8to32(benchmark::State& state) {
  TestFrame test;
  try {
    platform::host::SdlIndexedBlit blit(*test.video, test.palette);
    for (auto _ : state) benchmark::DoNotOptimize(blit.Blit());
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}
BENCHMARK(BM_SdlBlit8to32);

// Each conversion method alone on the whole picture (with its note of the rows
// converted): the portable colour-table loop, and the AVX2 one that processors
// without AVX-512 VBMI use.
void ConvertWith(benchmark::State& state, platform::host::IndexedPixels::Method method) {
  if (!platform::host::IndexedPixels::Available(method)) {
    state.SkipWithError("not on this processor");
    return;
  }
  TestFrame test;
  std::vector<uint32_t> pixels(kPictureBytes);
  platform::host::IndexedPixels converter(method);
  for (auto _ : state) {
    converter.Convert(*test.video, test.palette, pixels.data(), kScreenWidth * 4);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void BM_IndexedPixelsTable(benchmark::State& state) {
  ConvertWith(state, platform::host::IndexedPixels::Method::kTable);
}
BENCHMARK(BM_IndexedPixelsTable);

void BM_IndexedPixelsAvx2(benchmark::State& state) { ConvertWith(state, platform::host::IndexedPixels::Method::kAvx2); }
BENCHMARK(BM_IndexedPixelsAvx2);

// machine.ReadKey() on the window host (SDL's display without a screen): the
// events are fetched at most once a millisecond and the picture scanned out
// at 70 a second, both counted in. `pass`: a program's loop around each read,
// spun out and not counted, so that the fetching and scanning out come at the
// pace they would in that loop.
void PollEmpty(benchmark::State& state, std::chrono::nanoseconds pass) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);  // SDL_VIDEODRIVER=x11 measures it on a real display
  platform::host::Options options;
  options.scale = 1;
  platform::host::PictureOutputs outputs(options, false);
  try {
    platform::host::WindowHost host(options, "host_bench", outputs);
    // Unpaced, and a byte of the picture changed before each read, as a
    // program's loop that draws: a read that finds nothing and no new picture
    // would wait for the next scan-out instead.
    platform::Machine machine(host, platform::MachineClock::kUnpaced);
    host.Attach(machine);
    machine.SetGraphicsMode();
    machine.SelectVideoSegment();
    uint8_t colour = 0;
    using Clock = std::chrono::steady_clock;
    Clock::time_point pass_end = Clock::now();
    for (auto _ : state) {
      machine.WriteByte(0, ++colour);
      if (pass.count() == 0) {
        benchmark::DoNotOptimize(machine.ReadKey());
        continue;
      }
      pass_end += pass;
      while (Clock::now() < pass_end) {
      }
      Clock::time_point start = Clock::now();
      benchmark::DoNotOptimize(machine.ReadKey());
      state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}

void BM_PollEmpty(benchmark::State& state) { PollEmpty(state, {}); }
BENCHMARK(BM_PollEmpty);

// The same in a loop of 20000 passes a second, one second of it: the time
// given is the read's alone, to be weighed against the 50 us of a pass.
void BM_PollEmptyEveryPass(benchmark::State& state) { PollEmpty(state, std::chrono::microseconds(50)); }
BENCHMARK(BM_PollEmptyEveryPass)->UseManualTime()->Iterations(20000);

}  // namespace

BENCH_RATIO(BM_PresentFrame, BM_SdlBlit8to32, 0.5);
