// For the tests of the two backstage programs: pictures as sets of pixels, so
// that a drawn line or triangle compares with hand-worked rows; and the start
// both programs share, for stating their runs step by step.
#pragma once

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "common/short_names.h"
#include "pagelib/short_names.h"
#include "platform/machine/machine.h"
#include "platform/machine/test_host.h"
#include "platform/runtime/face.h"
#include "platform/runtime/runtime.h"

// A machine at the timer's second `seconds`, in the graphics mode, the
// generator seeded from the timer, and the face grabbed as the 17 x 17 sprite
// at offset 0: where both programs stand before their page is filled.
struct FaceStart {
  explicit FaceStart(double seconds) {
    host.seconds = seconds;
    rt.SetGraphicsMode();
    rt.Randomize(rt.Timer());
    platform::DrawFace(rt);
    GrabBlock(machine.video(), 0, 0, 16, 16, *sprite, 0);
  }
  platform::TestHost host;
  platform::Machine machine{host};
  platform::Runtime rt{machine};
  std::unique_ptr<Page> page = MakePage();
  std::unique_ptr<BlockBuffer> sprite = MakeBlockBuffer();
};

using Pixel = std::pair<int, int>;  // (x, y)

// The pixels of a zero page that are not 0.
inline std::set<Pixel> SetPixels(const Page& page) {
  std::set<Pixel> pixels;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (page.bytes[320 * y + x] != 0) pixels.insert({x, y});
    }
  }
  return pixels;
}

// Row y from x `from` to `to`, inclusive.
struct Span {
  int y, from, to;
};

inline std::set<Pixel> SpanPixels(const std::vector<Span>& spans) {
  std::set<Pixel> pixels;
  for (const Span& s : spans) {
    for (int x = s.from; x <= s.to; ++x) pixels.insert({x, s.y});
  }
  return pixels;
}
