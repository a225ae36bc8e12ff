// mazewalk: a first-person view of a built-in 10 x 10 maze, one ray a screen
// column, walked with "w", "a", "s", "d" and ended with Escape.
//
// Numbers: every real is single precision and every operation is stored back
// to float; sine, cosine, tangent and square root are the float functions of
// the standard library (std::sin, std::cos, std::tan, std::sqrt on float), a
// square is the float product. Reals become integers by rounding half to even.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/short_names.h"

namespace platform {
class Runtime;
}

// The program: the frame loop until Escape.
void RunMazewalk(platform::Runtime& rt);

namespace mazewalk {

inline constexpr int kMapSize = 10;          // cells a side
inline constexpr int kCellSize = 64;         // world units a cell side
inline constexpr float kDegreesToRadians = 0.017453294f;
inline constexpr int16_t kNoWall = 32000;    // the distance of a search that leaves the world

// map(x, y): 0 a free cell, any other value a wall drawn in that colour.
struct Map {
  std::array<std::array<int16_t, kMapSize>, kMapSize> rows{};  // rows[y][x]

  int16_t At(int x, int y) const { return rows[y][x]; }
  static bool Inside(int x, int y) { return x >= 0 && x < kMapSize && y >= 0 && y < kMapSize; }
};

// The built-in maze, read from its ten text lines as numbers.
Map BuiltInMap();

// Position in world units and viewing angle in whole degrees. An angle a looks
// along (-cos a, -sin a): 0 towards decreasing x, 90 towards row 0.
struct Player {
  int16_t x = 288;
  int16_t y = 352;
  int16_t angle = 40;
  friend bool operator==(const Player&, const Player&) = default;
};

// Turning by 2 degrees, wrapping above 360 to 0 and below -90 to 360.
void TurnRight(Player& player);
void TurnLeft(Player& player);

// Steps 10 units along the view (sign -1) or against it (sign +1); a step that
// lands in a wall cell is undone by the opposite step.
void Step(Player& player, const Map& map, int sign);

// Acts on one key as a keyboard read returns it ("" for none). True for Escape.
bool ApplyKey(const std::string& key, Player& player, const Map& map);

// What a ray's searches take from its angle theta (degrees): the tangent
// t = tan(theta f + 0.1 degree), never 0 and never infinite, and 64 / t, the
// step in x from one row crossing to the next.
struct RaySlope {
  float tangent = 0;
  float per_row = 0;
};
RaySlope SlopeOf(float theta);

// The reals of a frame that depend only on the ray angle or the column,
// computed once with the same expressions the caster would use.
class RayTables {
 public:
  RayTables();
  // SlopeOf(theta); from the table for every ray angle the keys can reach.
  RaySlope Slope(float theta) const;
  // The slopes of the view at whole angle a: column c's at [kViewSlopeStride c],
  // the same as Slope(a - 30 + 0.1875 c); nullptr when a lies beyond -90..360.
  const RaySlope* ViewSlopes(int angle) const;
  // cos(|a - theta| f) of column c (0 to 319) for any whole angle a.
  float ColumnCosine(int column) const { return column_cosines_[column]; }

 private:
  std::vector<RaySlope> slopes_;  // by sixteenths of a degree from -120
  std::array<float, 320> column_cosines_{};
};

// 0.1875 degree, the step from one column's ray to the next, in sixteenths.
inline constexpr int kViewSlopeStride = 3;

// What one ray finds.
struct Ray {
  int16_t distance = kNoWall;  // rounded; kNoWall when no wall was found
  int16_t colour = 0;          // the hit cell's value; 0 when no wall was found
};

// Casts one ray at theta degrees with SlopeOf(theta).
Ray CastRay(const Map& map, const Player& player, float theta, const RaySlope& slope);

// One screen column: the wall slice runs from row 100 - half to 100 + half.
struct ViewColumn {
  int16_t half = 0;
  int16_t colour = 0;
};
// round((17728 \ distance) / cosine) \ 2, the cosine being that of the angle
// between the ray and the view (it undoes the fish-eye).
int16_t SliceHalf(int16_t distance, float cosine);

// Casts the 320 rays of the view (column 0 at a - 30, then 0.1875 degree a column).
// CastView and CastRay count their columns' set-up and the crossings their
// searches look at as the program's steps (common/program_steps.h).
std::array<ViewColumn, 320> CastView(const Map& map, const Player& player, const RayTables& tables);

// Fills the page with colour 0 and draws the view, one vertical span a column.
void ComposeFrame(Page& page, const Map& map, const Player& player, const RayTables& tables);

}  // namespace mazewalk
