// For the tests of the two backstage programs: pictures as sets of pixels, so
// that a drawn line or triangle compares with hand-worked rows.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "common/page.h"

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
