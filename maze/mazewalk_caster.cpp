// mazewalk's maze, moves and ray caster.
#include <cfloat>
#include <cmath>
#include <string>

#include "common/program_steps.h"
#include "maze/mazewalk.h"
#include "pagelib/short_names.h"
#include "platform/machine/dos_files.h"

namespace mazewalk {
namespace {

// The maze, one line a row from y = 0, x running from 0 to 9 along a line.
constexpr const char* kMapLines[kMapSize] = {
    " 1,4,1,4,1,4,1,4,1,4", " 4,0,0,4,0,0,0,0,0,1", " 1,0,0,0,0,0,0,0,0,4",
    " 4,0,0,0,0,0,1,0,0,1", " 1,0,0,0,0,0,4,0,0,4", " 4,0,0,0,0,0,0,0,0,1",
    " 1,0,0,0,0,0,0,0,0,4", " 4,0,1,0,0,0,0,0,0,1", " 1,0,4,0,0,0,0,0,0,4",
    " 4,1,4,1,4,1,4,1,4,1",
};

constexpr float kTenthDegree = 0.0017453294f;  // radians, added for the tangent only
constexpr float kColumnStep = 0.1875f;         // degrees: 320 columns over 60 degrees
constexpr int32_t kHeightScale = 17728;
constexpr int kWorldLast = kMapSize * kCellSize - 1;  // 639

// The ray angles the keys can reach, a - 30 + 0.1875 c for even a from -90 to
// 360 and c from 0 to 319, all multiples of 1/16 degree, in sixteenths.
constexpr int kFirstSixteenth = 16 * (-90 - 30);
constexpr int kLastSixteenth = 16 * (360 - 30) + 3 * 319;

// Rounds half to even as std::lrint does, without a library call: a float
// near 1.5 * 2^23 has no bits left for a fraction, so the addition itself
// rounds (in the default rounding mode). Exact for |value| <= 2^22.
static_assert(FLT_EVAL_METHOD == 0, "float operations must round to single precision");
int32_t RoundSmall(float value) {
  constexpr float kNoFraction = 12582912.0f;
  return static_cast<int32_t>((value + kNoFraction) - kNoFraction);
}

// Rounds half to even; a value beyond lo..hi (or not a number) becomes the
// nearer end. lo and hi lie within +-2^22.
int32_t RoundWithin(float value, int32_t lo, int32_t hi) {
  if (!(value >= static_cast<float>(lo))) return lo;
  if (value > static_cast<float>(hi)) return hi;
  return RoundSmall(value);
}

int16_t RoundToPosition(float value) { return static_cast<int16_t>(RoundWithin(value, -32768, 32767)); }

bool FreeCell(const Map& map, int x, int y) { return Map::Inside(x, y) && map.At(x, y) == 0; }

// px = round(px + s cos(a f) 10), then py = round(py + s sin(a f) 10).
void Move(Player& player, float sign) {
  const float radians = static_cast<float>(player.angle) * kDegreesToRadians;
  player.x = RoundToPosition(static_cast<float>(player.x) + sign * std::cos(radians) * 10.0f);
  player.y = RoundToPosition(static_cast<float>(player.y) + sign * std::sin(radians) * 10.0f);
}

// The angle the direction tests look at. From -90 to 360 degrees the tests
// give the ray's true direction as they stand; beyond, the angle is taken
// into 0..360 first, so the outer columns of a view at -90 or 360 look where
// their rays run.
float DirectionAngle(float theta) {
  if (theta >= -90.0f && theta <= 360.0f) return theta;
  const float turn = std::fmod(theta, 360.0f);
  return turn < 0.0f ? turn + 360.0f : turn;
}

}  // namespace

Map BuiltInMap() {
  std::string text;
  for (const char* line : kMapLines) {
    text += line;
    text += '\n';
  }
  platform::NumberReader reader(std::move(text), "mazewalk map");
  Map map;
  for (auto& row : map.rows) {
    for (int16_t& cell : row) cell = reader.NextInt16();
  }
  return map;
}

void TurnRight(Player& player) {
  player.angle = static_cast<int16_t>(player.angle + 2);
  if (player.angle > 360) player.angle = 0;
}

void TurnLeft(Player& player) {
  player.angle = static_cast<int16_t>(player.angle - 2);
  if (player.angle < -90) player.angle = 360;
}

void Step(Player& player, const Map& map, int sign) {
  const float s = static_cast<float>(sign);
  Move(player, s);
  // Outside the map counts as wall. For every angle the keys reach, the
  // opposite step gives the old position back exactly.
  if (!FreeCell(map, player.x / kCellSize, player.y / kCellSize)) Move(player, -s);
}

bool ApplyKey(const std::string& key, Player& player, const Map& map) {
  if (key == "d") TurnRight(player);
  if (key == "a") TurnLeft(player);
  if (key == "w") Step(player, map, -1);
  if (key == "s") Step(player, map, +1);
  return key == "\x1b";
}

RaySlope SlopeOf(float theta) {
  const float tangent = std::tan(theta * kDegreesToRadians + kTenthDegree);
  return {tangent, 64.0f / tangent};
}

RayTables::RayTables() {
  slopes_.reserve(kLastSixteenth - kFirstSixteenth + 1);
  for (int k = kFirstSixteenth; k <= kLastSixteenth; ++k) {
    slopes_.push_back(SlopeOf(static_cast<float>(k) / 16.0f));
  }
  // theta - a runs from -30 by 0.1875 whatever the whole angle a, exactly.
  float theta = -30.0f;
  for (float& cosine : column_cosines_) {
    cosine = std::cos(std::fabs(0.0f - theta) * kDegreesToRadians);
    theta += kColumnStep;
  }
}

const RaySlope* RayTables::ViewSlopes(int angle) const {
  const int first = 16 * (angle - 30);
  if (first < kFirstSixteenth || first + kViewSlopeStride * 319 > kLastSixteenth) return nullptr;
  return &slopes_[static_cast<std::size_t>(first - kFirstSixteenth)];
}

RaySlope RayTables::Slope(float theta) const {
  const float sixteenths = theta * 16.0f;
  if (sixteenths >= static_cast<float>(kFirstSixteenth) &&
      sixteenths <= static_cast<float>(kLastSixteenth)) {
    const int k = static_cast<int>(sixteenths);
    if (static_cast<float>(k) == sixteenths) {
      return slopes_[static_cast<std::size_t>(k - kFirstSixteenth)];
    }
  }
  return SlopeOf(theta);
}

namespace {

// Where one search of every ray from the player's position starts: the row
// search's first edge Ay (or the column search's Bx) and the direction it
// steps in. The coordinate on the edges is a whole number stepping by 64, so
// it is kept as an integer; the other coordinate steps by a real.
struct Start {
  int offset = 0;        // |Ay - py| (|Bx - px|) of the first crossing
  float from_player = 0; // Ay - py (Bx - px) as a real, exact
  int inside = 0;        // how many of its edges lie inside the world
  int cell = 0;          // the cell row (column) of the first crossing, when inside > 0
  int cell_step = 0;     // -1 or +1
};

// What every ray of a view from one position shares.
struct Origin {
  const Map* map;
  float px, py;
  Start rows[2];     // [1] towards row 0 (Ya = -64), [0] towards row 9
  Start columns[2];  // [1] towards increasing x (Xa = +64), [0] towards x = 0
};

Start StartAt(int edge, int player_edge, int step) {
  Start start;
  start.offset = edge > player_edge ? edge - player_edge : player_edge - edge;
  start.from_player = static_cast<float>(edge - player_edge);
  if (edge >= 0 && edge <= kWorldLast) {
    start.inside = (step < 0 ? edge : kWorldLast - edge) / kCellSize + 1;
    start.cell = edge / kCellSize;
  }
  start.cell_step = step < 0 ? -1 : 1;
  return start;
}

Origin OriginOf(const Map& map, const Player& player) {
  const int row_edge = player.y / kCellSize * kCellSize;
  const int column_edge = player.x / kCellSize * kCellSize;
  Origin origin{&map, static_cast<float>(player.x), static_cast<float>(player.y), {}, {}};
  origin.rows[1] = StartAt(row_edge - 1, player.y, -kCellSize);
  origin.rows[0] = StartAt(row_edge + kCellSize, player.y, kCellSize);
  origin.columns[1] = StartAt(column_edge + kCellSize, player.x, kCellSize);
  origin.columns[0] = StartAt(column_edge - 1, player.x, -kCellSize);
  return origin;
}

// How many crossings of the search may still give a distance up to `reach`:
// a crossing's distance is at least its offset along the edge coordinate
// (the square of that whole number is exact, and the other square only adds),
// and the offsets grow by 64 from one crossing to the next.
int CrossingsWithin(const Start& start, int reach) {
  if (start.offset > reach) return 0;
  const int near = (reach - start.offset) / kCellSize + 1;
  return start.inside < near ? start.inside : near;
}

struct Found {
  int16_t distance = kNoWall;
  int16_t colour = 0;
};

// Walks the first `count` crossings (along, along + along_step, ... on the
// edges of `start`) until one lies in a wall cell; kNoWall once a crossing
// leaves the world or when none of them is in a wall. Adds the crossings it
// looked at to `steps`.
// Search and CastFrom are built into CastView's loop (always_inline): as
// calls, their small results went through memory and held up every ray.
template <bool kRows>
[[gnu::always_inline]] inline Found Search(const Origin& origin, const Start& start, float along,
                                           float along_step, int count, uint32_t& steps) {
  const Map& map = *origin.map;
  int cell_edge = start.cell;  // 0..9: every counted edge lies inside the world
  for (int i = 0; i < count; ++i) {
    ++steps;
    if (!(along >= 0.0f && along <= static_cast<float>(kWorldLast))) break;
    // Inside the world the rounded coordinate lies in 0..639, its cell in 0..9;
    // the test keeps every map read inside the map all the same.
    const unsigned cell_along = static_cast<unsigned>(RoundSmall(along)) / kCellSize;
    if (cell_along >= kMapSize) break;
    const int16_t cell = kRows ? map.rows[cell_edge][cell_along] : map.rows[cell_along][cell_edge];
    if (cell != 0) {
      const float d_edge = static_cast<float>(start.from_player < 0 ? -(start.offset + kCellSize * i)
                                                                    : start.offset + kCellSize * i);
      const float d_along = along - (kRows ? origin.px : origin.py);
      const float dx = kRows ? d_along : d_edge;
      const float dy = kRows ? d_edge : d_along;
      // A crossing is at least one unit from the player, so the distance is never 0.
      const float distance = std::sqrt(dx * dx + dy * dy);
      return {static_cast<int16_t>(RoundWithin(distance, 1, kNoWall)), cell};
    }
    cell_edge += start.cell_step;
    along += along_step;
  }
  return {};
}

struct Cast {
  Ray ray;
  bool by_columns;  // the column search found the wall
};

// Casts one ray. Which search goes first changes nothing but the work: the
// second one only walks the crossings that could still win (equal distances
// go to the row search).
[[gnu::always_inline]] inline Cast CastFrom(const Origin& origin, float theta, const RaySlope& slope,
                                            bool columns_first, uint32_t& steps) {
  const float direction = DirectionAngle(theta);
  const float t = slope.tangent;

  // Row search: Ay and Ya, Ax = px + (Ay - py) / t, Xa = Ya / t = -+(64 / t).
  const bool towards_row_0 = direction >= 0.0f && direction <= 180.0f;
  const Start& rows = origin.rows[towards_row_0];
  const float ax = origin.px + rows.from_player / t;
  const float xa = towards_row_0 ? -slope.per_row : slope.per_row;

  // Column search: Bx and Xa, By = py + (Bx - px) t, Ya = t Xa = +-64 t.
  const bool towards_x_up = direction >= 90.0f && direction <= 270.0f;
  const Start& columns = origin.columns[towards_x_up];
  const float by = origin.py + columns.from_player * t;
  const float ya = t * (towards_x_up ? 64.0f : -64.0f);

  Found row, column;
  if (columns_first) {
    column = Search<false>(origin, columns, by, ya, columns.inside, steps);
    row = Search<true>(origin, rows, ax, xa, CrossingsWithin(rows, column.distance), steps);
  } else {
    row = Search<true>(origin, rows, ax, xa, rows.inside, steps);
    column = Search<false>(origin, columns, by, ya, CrossingsWithin(columns, row.distance - 1), steps);
  }
  // When neither finds a wall both are kNoWall and the row search's colour 0 is drawn.
  const bool by_columns = column.distance < row.distance;
  const Found& hit = by_columns ? column : row;
  return {{hit.distance, hit.colour}, by_columns};
}

}  // namespace

Ray CastRay(const Map& map, const Player& player, float theta, const RaySlope& slope) {
  uint32_t steps = 0;
  const Ray ray = CastFrom(OriginOf(map, player), theta, slope, false, steps).ray;
  CountSteps(ProgramStep::kRayColumn, 1);
  CountSteps(ProgramStep::kRayStep, steps);
  return ray;
}

int16_t SliceHalf(int16_t distance, float cosine) {
  const int32_t height = kHeightScale / (distance < 1 ? 1 : distance);
  const float corrected = static_cast<float>(height) / cosine;
  return static_cast<int16_t>(RoundWithin(corrected, 0, 32767) / 2);
}

std::array<ViewColumn, 320> CastView(const Map& map, const Player& player, const RayTables& tables) {
  const Origin origin = OriginOf(map, player);
  const RaySlope* view_slopes = tables.ViewSlopes(player.angle);
  std::array<int16_t, 320> distances;
  std::array<ViewColumn, 320> slices;
  float theta = static_cast<float>(player.angle) - 30.0f;
  bool columns_first = false;
  uint32_t steps = 0;
  for (int column = 0; column < 320; ++column) {
    // Neighbouring rays mostly meet the same wall face: start with the search
    // that found the last one.
    const RaySlope slope =
        view_slopes ? view_slopes[kViewSlopeStride * column] : tables.Slope(theta);
    const Cast cast = CastFrom(origin, theta, slope, columns_first, steps);
    distances[column] = cast.ray.distance;
    slices[column].colour = cast.ray.colour;
    columns_first = cast.by_columns;
    theta += kColumnStep;
  }
  // The heights after all the searches: their divisions then overlap instead
  // of waiting on each ray's branches.
  for (int column = 0; column < 320; ++column) {
    slices[column].half = SliceHalf(distances[column], tables.ColumnCosine(column));
  }
  CountSteps(ProgramStep::kRayColumn, 320);
  CountSteps(ProgramStep::kRayStep, steps);
  return slices;
}

void ComposeFrame(Page& page, const Map& map, const Player& player, const RayTables& tables) {
  FillPage(page, 0);
  const std::array<ViewColumn, 320> slices = CastView(map, player, tables);
  for (int column = 0; column < 320; ++column) {
    const ViewColumn& slice = slices[column];
    // half is at most 16383, so both rows fit in 16 bits; VLine clips them to 0..199.
    VLine(page, static_cast<int16_t>(column), static_cast<int16_t>(100 - slice.half),
          static_cast<int16_t>(100 + slice.half), slice.colour);
  }
}

}  // namespace mazewalk
