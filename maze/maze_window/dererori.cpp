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
  const float x = PlayerX;
  const float y = PlayerY;
  const int a = PlayerAngle;
  const float extent = static_cast<float>(64 * MapSize - 1);
  int k = FirstRayIndex(a);
  // The cell edges at the player's rounded position, the same for every ray.
  const int32_t row_edge = RoundToInt32(y) / 64 * 64;
  const int32_t col_edge = RoundToInt32(x) / 64 * 64;
  std::array<WallStrip, kViewColumns> slices;

  for (int c = 0; c < kViewColumns; ++c) {
    const float fish_eye = CosTable[std::abs(k - a)];

    // Row search: the crossings with horizontal cell edges.
    float Ay, dY;
    int row_offset;
    if (k >= 960) {
      Ay = static_cast<float>(row_edge);
      dY = -64;
      row_offset = -1;
    } else {
      Ay = static_cast<float>(row_edge + 64);
      dY = 64;
      row_offset = 0;
    }
    float Ax = x + (Ay - y) * InvTanTable[k];
    float A;
    for (;;) {
      if (Ax < 0 || Ax > extent) {
        A = kNoWall;
        break;
      }
      const int64_t cx = CellIndex(Ax / 64);
      const int64_t cy = CellIndex(Ay / 64) + row_offset;
      if (!InMap(cx, cy)) {  // an open outer ring: the ray has left the array
        A = kNoWall;
        break;
      }
      if (Map(static_cast<int>(cx), static_cast<int>(cy)) != 0) {
        if (k == 480 || k == 1440) {
          A = std::fabs(y - Ay) * fish_eye;
        } else {
          A = std::fabs((x - Ax) * InvCosTable[k]) * fish_eye;
        }
        break;
      }
      Ay = Ay + dY;
      Ax = Ax + StepXTable[k];
    }

    // Column search: the crossings with vertical cell edges.
    float Bx, dX;
    int col_offset;
    if (k >= 480 && k <= 1440) {
      Bx = static_cast<float>(col_edge);
      dX = -64;
      col_offset = -1;
    } else {
      Bx = static_cast<float>(col_edge + 64);
      dX = 64;
      col_offset = 0;
    }
    float By = y + (Bx - x) * TanTable[k];
    float B;
    for (;;) {
      if (By > extent || By < 0) {
        B = kNoWall;
        break;
      }
      const int64_t cx = CellIndex(Bx / 64) + col_offset;
      const int64_t cy = CellIndex(By / 64);
      if (!InMap(cx, cy)) {
        B = kNoWall;
        break;
      }
      if (Map(static_cast<int>(cx), static_cast<int>(cy)) != 0) {
        B = std::fabs((x - Bx) * InvCosTable[k]) * fish_eye;
        break;
      }
      Bx = Bx + dX;
      By = By + StepYTable[k];
    }

    // The nearer hit is drawn; ties and two misses go to the column search.
    int32_t half;
    int16_t u, end_x, end_y;
    if (A < B) {
      half = HalfHeight(A);
      const int32_t hit = RoundToInt32(Ax);
      u = To16(hit % 64);
      end_x = To16(hit / 2);
      end_y = To16(RoundToInt32(Ay) / 2);
    } else {
      half = HalfHeight(B + 1);
      const int32_t hit = RoundToInt32(By);
      u = To16(hit % 64);
      end_x = To16(RoundToInt32(Bx) / 2);
      end_y = To16(hit / 2);
    }
    slices[c] = {c, 100 - half, 100 + half, u};
    RayEndX[c] = end_x;
    RayEndY[c] = end_y;
    k = (k + 1 == kAngleUnits) ? 0 : k + 1;
  }
  return slices;
}

}  // namespace maze_window
