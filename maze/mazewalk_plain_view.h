// A plain caster for mazewalk: the frame stepped as written, one tangent and
// one cosine a column, the direction tests on the ray angle as it stands. The
// tests check the program's tables and spans against it, and the benchmark
// measures the program's frame against this one.
#pragma once

#include <cmath>
#include <vector>

#include "common/short_names.h"
#include "maze/mazewalk.h"

namespace mazewalk {

struct PlainFound {
  long distance = 32000;
  float x = 0, y = 0;
};

inline PlainFound PlainSearch(const Map& map, float px, float py, float x, float y, float sx, float sy) {
  PlainFound found;
  if (x < 0 || x > 639 || y < 0 || y > 639) return found;
  for (;;) {
    if (map.At(std::lrint(x) / 64, std::lrint(y) / 64) != 0) {
      found.distance = std::lrint(std::sqrt((x - px) * (x - px) + (y - py) * (y - py)));
      found.x = x;
      found.y = y;
      return found;
    }
    x = x + sx;
    y = y + sy;
    if (x < 0 || x > 639 || y < 0 || y > 639) return found;
  }
}

// Half height and colour of each column; only for views whose ray angles stay in -90..360.
inline std::vector<ViewColumn> PlainView(const Map& map, const Player& p) {
  const float f = 0.017453294f;
  const float px = p.x, py = p.y;
  std::vector<ViewColumn> view;
  float theta = static_cast<float>(p.angle) - 30;
  for (int c = 0; c < 320; ++c) {
    const float t = std::tan(theta * f + 0.0017453294f);
    float ay, ya;
    if (0 <= theta && theta <= 180) {
      ay = (p.y / 64) * 64 - 1;
      ya = -64;
    } else {
      ay = (p.y / 64) * 64 + 64;
      ya = 64;
    }
    const PlainFound row = PlainSearch(map, px, py, px + (ay - py) / t, ay, ya / t, ya);
    float bx, xb;
    if (90 <= theta && theta <= 270) {
      bx = (p.x / 64) * 64 + 64;
      xb = 64;
    } else {
      bx = (p.x / 64) * 64 - 1;
      xb = -64;
    }
    const PlainFound column = PlainSearch(map, px, py, bx, py + (bx - px) * t, xb, t * xb);
    const PlainFound& hit = column.distance < row.distance ? column : row;
    float h = static_cast<float>(17728L / hit.distance);
    h = h / std::cos(std::fabs(static_cast<float>(p.angle) - theta) * f);
    const int half = static_cast<int>(std::lrint(h)) / 2;
    const int16_t colour =
        hit.distance == 32000 ? 0 : map.At(std::lrint(hit.x) / 64, std::lrint(hit.y) / 64);
    view.push_back({static_cast<int16_t>(half), colour});
    theta = theta + 0.1875f;
  }
  return view;
}

// The frame of the view, pixel by pixel: each column's slice, colour 0 above and below.
inline void DrawPlainFrame(Page& page, const std::vector<ViewColumn>& view) {
  for (int y = 0; y < 200; ++y) {
    for (int c = 0; c < 320; ++c) {
      const bool in_slice = y >= 100 - view[c].half && y <= 100 + view[c].half;
      page[static_cast<uint16_t>(320 * y + c)] = static_cast<uint8_t>(in_slice ? view[c].colour : 0);
    }
  }
}

}  // namespace mazewalk
