#include "maze/mazewalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "maze/mazewalk_plain_view.h"
#include "pagelib/short_names.h"
#include "platform/machine/machine.h"
#include "platform/machine/test_host.h"
#include "platform/runtime/runtime.h"
#include "tests/support/headless_program.h"
#include "tests/support/test_folder.h"

namespace mazewalk {
namespace {

// The slice each column of a composed page shows: colour 0 outside it.
void ExpectPageShows(const Page& page, const std::vector<ViewColumn>& view) {
  for (int c = 0; c < 320; ++c) {
    for (int y = 0; y < 200; ++y) {
      const bool in_slice = y >= 100 - view[c].half && y <= 100 + view[c].half;
      ASSERT_EQ(page[static_cast<uint16_t>(320 * y + c)], in_slice ? view[c].colour : 0)
          << "column " << c << " row " << y;
    }
  }
}

class MazewalkTest : public ::testing::Test {
 protected:
  const Map map = BuiltInMap();
  const RayTables tables;
  std::unique_ptr<Page> page = MakePage();
};

// --- The maze ------------------------------------------------------------------

TEST_F(MazewalkTest, MapHasAlternatingRingAndFiveInnerWalls) {
  struct Wall {
    int x, y;
    int16_t colour;
  };
  const Wall inner[] = {{3, 1, 4}, {6, 3, 1}, {6, 4, 4}, {2, 7, 1}, {2, 8, 4}};
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      int16_t expected = 0;
      if (x == 0 || y == 0 || x == 9 || y == 9) expected = (x + y) % 2 == 0 ? 1 : 4;
      for (const Wall& wall : inner) {
        if (x == wall.x && y == wall.y) expected = wall.colour;
      }
      EXPECT_EQ(map.At(x, y), expected) << x << ", " << y;
    }
  }
}

// --- Keys ----------------------------------------------------------------------

TEST_F(MazewalkTest, TurningWrapsAsGiven) {
  struct Case {
    int16_t angle;
    const char* key;
    int16_t turned;
  };
  const Case cases[] = {{40, "d", 42},  {40, "a", 38},    {358, "d", 360}, {360, "d", 0},
                        {0, "a", -2},   {-88, "a", -90},  {-90, "a", 360}, {-90, "d", -88}};
  for (const Case& c : cases) {
    Player player{288, 352, c.angle};
    EXPECT_FALSE(ApplyKey(c.key, player, map));
    EXPECT_EQ(player, (Player{288, 352, c.turned})) << c.angle << " " << c.key;
  }
}

TEST_F(MazewalkTest, OtherKeysDoNothing) {
  const std::string keys[] = {"W", "A", "S", "D", std::string("\0H", 2), std::string("\0P", 2),
                              std::string("\0K", 2), std::string("\0M", 2), "", "x", " "};
  for (const std::string& key : keys) {
    Player player;
    EXPECT_FALSE(ApplyKey(key, player, map));
    EXPECT_EQ(player, Player{}) << key.size() << " characters: " << key;
  }
  Player player;
  EXPECT_TRUE(ApplyKey("\x1b", player, map));
  EXPECT_EQ(player, Player{});
}

TEST_F(MazewalkTest, StepsTenUnitsAlongAndAgainstTheView) {
  // At 40 degrees a step is (-7.66, -6.43): 288 - 7.66 rounds to 280, 352 - 6.43 to 346.
  Player player;
  ApplyKey("w", player, map);
  EXPECT_EQ(player, (Player{280, 346, 40}));
  ApplyKey("s", player, map);
  EXPECT_EQ(player, Player{});
}

TEST_F(MazewalkTest, StepIntoWallLeavesPlayerExactlyWhereItWas) {
  struct Case {
    Player player;
    const char* key;
  };
  const Case cases[] = {
      {{70, 352, 0}, "w"},     // left outer wall ahead
      {{70, 352, 180}, "s"},   // the same wall behind
      {{570, 352, 180}, "w"},  // right outer wall
      {{70, 70, 44}, "w"},     // into the corner cell (0, 0)
      {{250, 130, 90}, "w"},   // the inner wall (3, 1) from below
      {{380, 260, 180}, "w"},  // the inner wall (6, 4) from the left
      {{288, 570, 270}, "w"},  // the bottom wall
  };
  for (const Case& c : cases) {
    Player player = c.player;
    ApplyKey(c.key, player, map);
    EXPECT_EQ(player, c.player) << c.player.x << ", " << c.player.y << " at " << c.player.angle;
  }
}

TEST_F(MazewalkTest, UndoneStepGivesPositionBackAtEveryReachableAngle) {
  // Only cell (4, 5) is free; from each corner of it, 3 units in, some step
  // of 10 leaves the cell whatever the angle, and must be undone exactly.
  Map cell;
  for (auto& row : cell.rows) row.fill(4);
  cell.rows[5][4] = 0;
  const Player corners[] = {{259, 323, 0}, {316, 323, 0}, {259, 380, 0}, {316, 380, 0}};
  for (int angle = -90; angle <= 360; angle += 2) {
    for (int sign : {-1, 1}) {
      bool undone = false;
      for (Player start : corners) {
        start.angle = static_cast<int16_t>(angle);
        Player player = start;
        Step(player, cell, sign);
        if (player == start) {
          undone = true;
        } else {
          EXPECT_EQ(player.x / 64, 4) << angle;
          EXPECT_EQ(player.y / 64, 5) << angle;
        }
      }
      EXPECT_TRUE(undone) << "angle " << angle << " sign " << sign;
    }
  }
}

// --- Rays ----------------------------------------------------------------------

TEST_F(MazewalkTest, RaysAtRightAnglesFindTheWallAhead) {
  // From (288, 352): 0 looks left to the edge x = 63 of cell (0, 5), 90 up to
  // y = 63 of (4, 0), 180 right to x = 576 of (9, 5), 270 down to y = 576 of (4, 9).
  struct Case {
    float theta;
    int16_t distance;
    int16_t colour;
  };
  const Case cases[] = {{0, 225, 4}, {90, 289, 1}, {180, 288, 1}, {270, 224, 4}};
  for (const Case& c : cases) {
    const RaySlope slope = SlopeOf(c.theta);
    EXPECT_TRUE(std::isfinite(slope.tangent) && slope.tangent != 0) << c.theta;
    EXPECT_TRUE(std::isfinite(slope.per_row) && slope.per_row != 0) << c.theta;
    const Ray ray = CastRay(map, Player{}, c.theta, slope);
    EXPECT_EQ(ray.distance, c.distance) << c.theta;
    EXPECT_EQ(ray.colour, c.colour) << c.theta;
  }
}

TEST_F(MazewalkTest, AtCellEdgeFacingWallColumnIsFilled) {
  struct Case {
    Player player;
    int16_t colour;
  };
  const Case cases[] = {
      {{64, 352, 0}, 4},     // left outer wall, one unit ahead
      {{575, 352, 180}, 1},  // right outer wall
      {{288, 64, 90}, 1},    // top outer wall
      {{288, 575, 270}, 4},  // bottom outer wall
      {{224, 128, 90}, 4},   // inner wall (3, 1), from below
  };
  for (const Case& c : cases) {
    const Ray ray = CastRay(map, c.player, c.player.angle, SlopeOf(c.player.angle));
    EXPECT_EQ(ray.distance, 1);
    EXPECT_EQ(ray.colour, c.colour);
    // Column 160 looks straight ahead: no correction, 17728 / 1 rows, halved.
    EXPECT_EQ(SliceHalf(ray.distance, 1.0f), 8864);
    ComposeFrame(*page, map, c.player, tables);
    for (int y = 0; y < 200; ++y) {
      ASSERT_EQ((*page)[static_cast<uint16_t>(320 * y + 160)], c.colour) << "row " << y;
    }
  }
}

// --- Frames --------------------------------------------------------------------

TEST_F(MazewalkTest, StartFrameColumnByColumn) {
  ComposeFrame(*page, map, Player{}, tables);
  const std::vector<ViewColumn> view = PlainView(map, Player{});
  ExpectPageShows(*page, view);
  // Worked out by hand: column 0 (10 degrees) meets the left wall in cell
  // (0, 4) about 227 units away, column 160 (40 degrees) the left wall in
  // (0, 2) about 293 away, column 319 (69.8 degrees) the inner wall (3, 1).
  struct Case {
    int column;
    int16_t colour;
    int half;
  };
  for (const Case& c : {Case{0, 1, 45}, Case{160, 1, 30}, Case{319, 4, 43}}) {
    EXPECT_EQ(view[c.column].colour, c.colour) << c.column;
    EXPECT_NEAR(view[c.column].half, c.half, 1) << c.column;
  }
}

TEST_F(MazewalkTest, ViewsMatchThePlainCasterAtEveryAngleWithinItsRange) {
  // From -60 to 330 degrees every ray angle of the view lies in -90..360.
  const Player places[] = {{288, 352, 0}, {70, 70, 0},   {250, 135, 0}, {520, 560, 0},
                           {64, 575, 0},  {383, 200, 0}, {100, 450, 0}};
  for (Player player : places) {
    for (int angle = -60; angle <= 330; angle += 2) {
      player.angle = static_cast<int16_t>(angle);
      const auto view = CastView(map, player, tables);
      const std::vector<ViewColumn> plain = PlainView(map, player);
      for (int c = 0; c < 320; ++c) {
        ASSERT_EQ(view[c].half, plain[c].half) << player.x << ", " << player.y << " at " << angle << " column " << c;
        ASSERT_EQ(view[c].colour, plain[c].colour) << player.x << ", " << player.y << " at " << angle << " column " << c;
      }
    }
  }
}

TEST_F(MazewalkTest, OuterColumnsLookWhereTheirRaysRun) {
  // 360 is the direction of 0 and -90 that of 270: the views must agree,
  // the outer columns (ray angles above 360 and below -90) included.
  struct Case {
    Player player;
    int16_t same_direction;
  };
  const Case cases[] = {{{288, 352, 360}, 0}, {{288, 352, -90}, 270}, {{100, 520, 360}, 0},
                        {{520, 100, -90}, 270}};
  for (const Case& c : cases) {
    Player turned = c.player;
    turned.angle = c.same_direction;
    const auto view = CastView(map, c.player, tables);
    const auto same = CastView(map, turned, tables);
    for (int column = 0; column < 320; ++column) {
      EXPECT_EQ(view[column].colour, same[column].colour) << c.player.angle << " column " << column;
      EXPECT_NEAR(view[column].half, same[column].half, 1) << c.player.angle << " column " << column;
    }
  }
}

TEST_F(MazewalkTest, TablesGiveTheSlopeOfEveryRayAngle) {
  std::vector<float> angles = {-500.0f, -120.0625f, 389.875f, 1000.5f, 10.03f};
  for (int sixteenths = 16 * -120; sixteenths <= 16 * 390; ++sixteenths) {
    angles.push_back(static_cast<float>(sixteenths) / 16);
  }
  for (float theta : angles) {
    const RaySlope slope = SlopeOf(theta);
    ASSERT_EQ(tables.Slope(theta).tangent, slope.tangent) << theta;
    ASSERT_EQ(tables.Slope(theta).per_row, slope.per_row) << theta;
    ASSERT_EQ(slope.tangent, std::tan(theta * 0.017453294f + 0.0017453294f)) << theta;
  }
  // A view's slopes straight from the table, for every whole angle whose rays it holds.
  for (int angle = -90; angle <= 360; ++angle) {
    const RaySlope* view = tables.ViewSlopes(angle);
    ASSERT_NE(view, nullptr) << angle;
    for (int c = 0; c < 320; ++c) {
      const float theta = static_cast<float>(angle) - 30 + 0.1875f * static_cast<float>(c);
      const float tangent = std::tan(theta * 0.017453294f + 0.0017453294f);
      ASSERT_EQ(view[kViewSlopeStride * c].tangent, tangent) << angle << " column " << c;
      ASSERT_EQ(view[kViewSlopeStride * c].per_row, 64.0f / tangent) << angle << " column " << c;
    }
  }
  for (int angle : {-32768, -92, -91, 361, 362, 32767}) {
    EXPECT_EQ(tables.ViewSlopes(angle), nullptr) << angle;
  }
}

TEST_F(MazewalkTest, RayThatFindsNoWallDrawsColourZero) {
  const Map open{};  // no walls at all: every search leaves the world
  for (float theta : {-120.0f, 0.0f, 45.0f, 90.0f, 200.0f, 389.8125f}) {
    const Ray ray = CastRay(open, Player{}, theta, SlopeOf(theta));
    EXPECT_EQ(ray.distance, kNoWall) << theta;
    EXPECT_EQ(ray.colour, 0) << theta;
  }
  EXPECT_EQ(SliceHalf(kNoWall, 1.0f), 0);
  FillPage(*page, 9);
  ComposeFrame(*page, open, Player{}, tables);
  for (std::size_t i = 0; i < kPictureBytes; ++i) ASSERT_EQ(page->bytes[i], 0) << i;
}

TEST_F(MazewalkTest, AnyPositionAndAngleReadsOnlyTheMap) {
  // Not reachable by the keys, but the caster stays inside the map and the
  // integer ranges wherever it stands (the sanitizer build checks the rest).
  const Player players[] = {{0, 0, 32767},      {32767, 32767, -32768}, {-32768, 100, 45},
                            {639, 639, 360},    {640, 0, 0},            {-1, -1, 225},
                            {320, -5000, 271},  {288, 352, 1001}};
  for (const Player& player : players) {
    for (const ViewColumn& slice : CastView(map, player, tables)) {
      EXPECT_GE(slice.half, 0);
      EXPECT_TRUE(slice.colour == 0 || slice.colour == 1 || slice.colour == 4) << slice.colour;
    }
  }
}

// --- The program -----------------------------------------------------------------

// A test host that keeps the picture shown at each keyboard read.
struct ViewAtEachRead : platform::TestHost {
  std::vector<std::vector<uint8_t>> views;
  void CollectKeys(platform::KeyboardBuffer& buffer, platform::KeyRead read, const platform::Frame& shown,
                   platform::MachineClock& clock) override {
    if (shown.video) views.emplace_back(shown.video->bytes, shown.video->bytes + kPictureBytes);
    TestHost::CollectKeys(buffer, read, shown, clock);
  }
};

TEST_F(MazewalkTest, FrameLoopShowsEachKeysViewAndEndsOnEscape) {
  ViewAtEachRead host;
  for (char c : std::string("WD")) host.keys.push_back(platform::KeyForCharacter(c));
  host.keys.push_back(platform::keys::kUp);
  host.keys.push_back(platform::KeyForCharacter('d'));
  host.keys.push_back(platform::KeyForCharacter('w'));
  host.keys.push_back(platform::keys::kEscape);
  platform::Machine machine(host);
  platform::Runtime rt(machine);
  RunMazewalk(rt);
  EXPECT_TRUE(host.keys.empty());
  // The view each read sees is the one the key before it made. "W", "D" and
  // Up do nothing; "d" turns from 40 to 42; "w" then steps by (-7.43, -6.69)
  // from (288, 352).
  const Player start{288, 352, 40}, turned{288, 352, 42}, stepped{281, 345, 42};
  const Player seen[] = {start, start, start, start, turned, stepped};
  ASSERT_EQ(host.views.size(), std::size(seen));
  for (std::size_t k = 0; k < std::size(seen); ++k) {
    ComposeFrame(*page, map, seen[k], tables);
    EXPECT_TRUE(std::equal(page->bytes, page->bytes + kPictureBytes, host.views[k].begin())) << "read " << k;
  }
  for (std::size_t i = 0; i < kPictureBytes; ++i) ASSERT_EQ(rt.screen().bytes[i], page->bytes[i]) << i;
}

TEST_F(MazewalkTest, HeadlessRunGivesTheSamePictureEveryTime) {
  const DosProgramToRun program{"mazewalk", "", &RunMazewalk};
  TestFolder temp;
  const std::filesystem::path file = temp.path() / "dump.raw";
  const std::vector<std::string> args = {"--keys", "w*5 d*10 esc", "--dump", file.string()};
  const HeadlessRun first = RunHeadless(program, args);
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), {});
  in.close();
  std::filesystem::remove(file);  // the second run writes it afresh
  const HeadlessRun second = RunHeadless(program, args);
  EXPECT_EQ(first.exit_status, 0);
  ASSERT_EQ(first.dump.size(), 64768u);
  EXPECT_EQ(written, first.dump);
  EXPECT_EQ(second.dump, first.dump);

  // The picture is the view after five steps along 40 degrees and ten turns to the right.
  Player player;
  for (int i = 0; i < 5; ++i) ApplyKey("w", player, map);
  for (int i = 0; i < 10; ++i) ApplyKey("d", player, map);
  EXPECT_EQ(player.angle, 60);
  ComposeFrame(*page, map, player, tables);
  for (std::size_t i = 0; i < kPictureBytes; ++i) ASSERT_EQ(first.dump[i], page->bytes[i]) << i;
  // In the standard palette the walls' colours 1 and 4 are blue and red.
  const std::vector<uint8_t> blue(first.dump.begin() + 64000 + 3, first.dump.begin() + 64000 + 6);
  const std::vector<uint8_t> red(first.dump.begin() + 64000 + 12, first.dump.begin() + 64000 + 15);
  EXPECT_EQ(blue, (std::vector<uint8_t>{0, 0, 42}));
  EXPECT_EQ(red, (std::vector<uint8_t>{42, 0, 0}));
}

}  // namespace
}  // namespace mazewalk
