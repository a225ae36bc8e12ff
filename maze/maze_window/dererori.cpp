#include "maze/maze_window/dererori.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/rounding.h"
#include "platform/forms/files.h"

namespace maze_window {

namespace {

// A search that finds no wall reports this distance.
constexpr float kNoWall = 100000.0f;

// floor(v) as a cell index; values far beyond the map are held at a bound so
// the conversion is always defined (they are outside the array either way).
int64_t CellIndex(float v) {
  if (v >= 0 && v < 1e9f) return static_cast<int64_t>(v);  // truncation is floor here
  const float floored = std::floor(v);
  if (!(floored > -1e9f)) return -1000000000;
  if (floored > 1e9f) return 1000000000;
  return static_cast<int64_t>(floored);
}

// round(64 / distance * 277) \ 2. A distance at or near 0 (the player on a
// cell edge in front of a wall) would give a height beyond 16 bits or none at
// all, so the half height is held at the most that keeps 100 + half in 16 bits.
int32_t HalfHeight(float distance) {
  const float size = 64.0f / distance * 277.0f;
  if (!(size < 65536.0f)) return kMaxHalfHeight;
  return std::min(RoundToInt32(size) / 2, kMaxHalfHeight);
}

// A 16-bit value of the caster: held at the ends of the range (rays that find
// no wall in an open map can stop far off).
int16_t To16(int32_t v) {
  return static_cast<int16_t>(std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(),
                                                 std::numeric_limits<int16_t>::max()));
}

// What every ray of a frame starts from: the player's position, the cell
// edges at its rounded position and the far edge of the used square.
struct RayOrigin {
  float x;
  float y;
  float extent;
  int32_t row_edge;
  int32_t col_edge;
};

RayOrigin OriginOf(const Dererori& maze) {
  return {maze.PlayerX, maze.PlayerY, static_cast<float>(64 * maze.MapSize - 1),
          RoundToInt32(maze.PlayerY) / 64 * 64, RoundToInt32(maze.PlayerX) / 64 * 64};
}

// Where a search along a ray stopped: the hit's distance (kNoWall when it
// found no wall) and the crossing it stopped at.
struct Crossing {
  float distance;
  float x;
  float y;
};

// The row search of ray k: its crossings with horizontal cell edges, from the
// player's row on, until a wall cell or the end of the map.
Crossing RowSearch(const Dererori& maze, const RayOrigin& o, int k, float fish_eye) {
  float Ay, dY;
  int row_offset;
  if (k >= 960) {
    Ay = static_cast<float>(o.row_edge);
    dY = -64;
    row_offset = -1;
  } else {
    Ay = static_cast<float>(o.row_edge + 64);
    dY = 64;
    row_offset = 0;
  }
  float Ax = o.x + (Ay - o.y) * maze.InvTanTable[k];
  for (;;) {
    if (Ax < 0 || Ax > o.extent) return {kNoWall, Ax, Ay};
    const int64_t cx = CellIndex(Ax / 64);
    const int64_t cy = CellIndex(Ay / 64) + row_offset;
    // An open outer ring: the ray has left the array.
    if (!Dererori::InMap(cx, cy)) return {kNoWall, Ax, Ay};
    if (maze.Map(static_cast<int>(cx), static_cast<int>(cy)) != 0) {
      if (k == 480 || k == 1440) return {std::fabs(o.y - Ay) * fish_eye, Ax, Ay};
      return {std::fabs((o.x - Ax) * maze.InvCosTable[k]) * fish_eye, Ax, Ay};
    }
    Ay = Ay + dY;
    Ax = Ax + maze.StepXTable[k];
  }
}

// The column search of ray k: its crossings with vertical cell edges.
Crossing ColumnSearch(const Dererori& maze, const RayOrigin& o, int k, float fish_eye) {
  float Bx, dX;
  int col_offset;
  if (k >= 480 && k <= 1440) {
    Bx = static_cast<float>(o.col_edge);
    dX = -64;
    col_offset = -1;
  } else {
    Bx = static_cast<float>(o.col_edge + 64);
    dX = 64;
    col_offset = 0;
  }
  float By = o.y + (Bx - o.x) * maze.TanTable[k];
  for (;;) {
    if (By > o.extent || By < 0) return {kNoWall, Bx, By};
    const int64_t cx = CellIndex(Bx / 64) + col_offset;
    const int64_t cy = CellIndex(By / 64);
    if (!Dererori::InMap(cx, cy)) return {kNoWall, Bx, By};
    if (maze.Map(static_cast<int>(cx), static_cast<int>(cy)) != 0) {
      return {std::fabs((o.x - Bx) * maze.InvCosTable[k]) * fish_eye, Bx, By};
    }
    Bx = Bx + dX;
    By = By + maze.StepYTable[k];
  }
}

// What one column shows: its wall strip and where its ray ended, halved.
struct ColumnView {
  WallStrip strip;
  int16_t end_x;
  int16_t end_y;
};

// The nearer of the two hits as column c's view; ties and two misses go to
// the column search, whose height is taken one unit further off.
ColumnView NearerHit(int c, const Crossing& row, const Crossing& column) {
  if (row.distance < column.distance) {
    const int32_t half = HalfHeight(row.distance);
    const int32_t hit = RoundToInt32(row.x);
    return {{c, 100 - half, 100 + half, To16(hit % 64)}, To16(hit / 2), To16(RoundToInt32(row.y) / 2)};
  }
  const int32_t half = HalfHeight(column.distance + 1);
  const int32_t hit = RoundToInt32(column.y);
  return {{c, 100 - half, 100 + half, To16(hit % 64)}, To16(RoundToInt32(column.x) / 2), To16(hit / 2)};
}

}  // namespace

void Dererori::LoadMap(std::string_view path, bool full_screen) {
  MapSize = full_screen ? 20 : 10;
  platform::NumberReader numbers = platform::forms::OpenNumberInput(path);
  for (int y = 0; y < MapSize; ++y) {
    for (int x = 0; x < MapSize; ++x) Map(x, y) = numbers.NextInt16();
  }
}

void Dererori::BuildTables() {
  for (int i = 0; i < kTableSize; ++i) {
    const double r = i * 0.00327249234791667 + 0.0003272;
    TanTable[i] = static_cast<float>(std::tan(r));
    InvTanTable[i] = 1.0f / TanTable[i];
    CosTable[i] = static_cast<float>(std::cos(r));
    InvCosTable[i] = static_cast<float>(1.0 / std::cos(r));
    SinTable[i] = static_cast<float>(std::sin(r));
    const float step_y = std::fabs(64.0f * TanTable[i]);
    StepYTable[i] = i <= 959 ? step_y : -step_y;
    const float step_x = std::fabs(64.0f * InvTanTable[i]);
    StepXTable[i] = (i >= 480 && i <= 1439) ? -step_x : step_x;
  }
}

int Dererori::FirstRayIndex(int a) {
  int k = a - 160;
  if (k < 0) k = a + 1760;
  if (k == 480) k = 481;
  if (k == 1440) k = 1441;
  return k;
}

void Dererori::CastRays(Display& display) {
  // The strips of the columns never overlap, so they are drawn all at once
  // after the rays, the same picture as one at a time.
  display.BlitSlices(1, CastStrips());
}

std::array<WallStrip, kViewColumns> Dererori::CastStrips() {
  const RayOrigin origin = OriginOf(*this);
  int k = FirstRayIndex(PlayerAngle);
  std::array<WallStrip, kViewColumns> slices;
  for (int c = 0; c < kViewColumns; ++c) {
    const float fish_eye = CosTable[std::abs(k - PlayerAngle)];
    const Crossing row = RowSearch(*this, origin, k, fish_eye);
    const Crossing column = ColumnSearch(*this, origin, k, fish_eye);
    const ColumnView view = NearerHit(c, row, column);
    slices[c] = view.strip;
    RayEndX[c] = view.end_x;
    RayEndY[c] = view.end_y;
    k = (k + 1 == kAngleUnits) ? 0 : k + 1;
  }
  return slices;
}

}  // namespace maze_window
