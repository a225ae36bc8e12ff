// The page's benchmark entry (index.html?bench=NAME&frames=N): the frames of
// the native benchmarks (bench/mazewalk_bench.cpp, bench/maze_window_bench.cpp)
// computed in the page, for the comparison of scripts/web_speed.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "maze/maze_window/maze_window.h"
#include "maze/mazewalk.h"
#include "pagelib/short_names.h"
#include "platform/machine/test_host.h"

namespace {

// The most frames a run takes (the page refuses more): at most 4000 blocks' times.
constexpr int kMaxFrames = 100000;
// Between blocks, outside their times, the page gets its turn this often.
constexpr double kWorkMilliseconds = 30;

EM_JS(void, PageBenchEnded, (double milliseconds), {
  Module.benchEnded(milliseconds);
});

// The page's clock may be as coarse as 0.1 ms, longer than a frame: frames
// are timed in blocks of 25, and the median of the blocks' times a frame is taken.
template <typename Frame>
double MedianMilliseconds(int frames, Frame frame) {
  constexpr int kBlock = 25;
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(frames / kBlock + 1));
  double last_turn = emscripten_get_now();
  for (int done = 0; done < frames; done += kBlock) {
    const double start = emscripten_get_now();
    for (int i = 0; i < kBlock; ++i) frame();
    const double end = emscripten_get_now();
    times.push_back((end - start) / kBlock);
    if (end - last_turn >= kWorkMilliseconds) {
      emscripten_sleep(0);
      last_turn = emscripten_get_now();
    }
  }
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

double FrameTime(std::string_view name, int frames) {
  if (name == "mazewalk") {
    const mazewalk::Map map = mazewalk::BuiltInMap();
    const mazewalk::RayTables tables;
    const mazewalk::Player player;
    auto page = MakePage();
    auto screen = MakePage();
    return MedianMilliseconds(frames, [&] {
      mazewalk::ComposeFrame(*page, map, player, tables);
      CopyPage(*page, *screen);
    });
  }
  if (name == "maze_window_640") {
    platform::TestHost host;
    platform::Machine machine(host);
    platform::forms::Application app(machine, "share/pagedemos/maze_window");
    maze_window::FrmMazewalk view(app);
    view.SetUpView(false);
    view.maze.BuildTables();
    return MedianMilliseconds(frames, [&] { view.DrawFrame(); });
  }
  return 0;
}

}  // namespace

extern "C" {

// The median time of one frame in milliseconds over `frames` frames (1 to
// kMaxFrames; -1 for another count), given to the page's benchEnded:
// "mazewalk" (fill, 320 rays, spans, the copy to the screen, at the start) or
// "maze_window_640" (background, wall slices and map view into the back
// buffer, at the start). 0 for another name. The page gets its turn between
// blocks of frames.
EMSCRIPTEN_KEEPALIVE void pagedemos_frame_time(const char* name, int frames) {
  PageBenchEnded(frames < 1 || frames > kMaxFrames ? -1 : FrameTime(name, frames));
}

}  // extern "C"
