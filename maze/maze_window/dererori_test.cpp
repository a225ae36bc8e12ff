#include "maze/maze_window/dererori.h"

#include <gtest/gtest.h>

#include "tests/support/test_folder.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "maze/maze_window/maze_window.h"
#include "platform/machine/test_host.h"

namespace maze_window {
namespace {

namespace fs = std::filesystem;

double TableAngle(int i) { return i * 0.00327249234791667 + 0.0003272; }

class TablesTest : public ::testing::TestWithParam<int> {};

TEST_P(TablesTest, EntriesAreTheSinglePrecisionValuesOfTheTableAngle) {
  Dererori maze;
  maze.BuildTables();
  const int i = GetParam();
  const double r = TableAngle(i);
  EXPECT_EQ(maze.TanTable[i], static_cast<float>(std::tan(r)));
  EXPECT_EQ(maze.InvTanTable[i], 1.0f / static_cast<float>(std::tan(r)));
  EXPECT_EQ(maze.CosTable[i], static_cast<float>(std::cos(r)));
  EXPECT_EQ(maze.InvCosTable[i], static_cast<float>(1.0 / std::cos(r)));
  EXPECT_EQ(maze.SinTable[i], static_cast<float>(std::sin(r)));
  const float step_y = std::fabs(64.0f * maze.TanTable[i]);
  EXPECT_EQ(maze.StepYTable[i], i < 960 ? step_y : -step_y);
  const float step_x = std::fabs(64.0f * maze.InvTanTable[i]);
  EXPECT_EQ(maze.StepXTable[i], (i >= 480 && i < 1440) ? -step_x : step_x);
}

INSTANTIATE_TEST_SUITE_P(Angles, TablesTest, ::testing::Values(0, 479, 480, 959, 960, 1439, 1440, 1920));

TEST(TablesTest, TheQuarterTurnsLieJustPastTheAxes) {
  Dererori maze;
  maze.BuildTables();
  // 0 looks along growing x, 480 along growing y; the offset keeps tan finite.
  EXPECT_NEAR(maze.CosTable[0], 1.0f, 1e-6);
  EXPECT_NEAR(maze.SinTable[480], 1.0f, 1e-6);
  EXPECT_LT(maze.CosTable[480], 0.0f);  // just past a quarter turn
  EXPECT_LT(maze.TanTable[480], -3000.0f);
  EXPECT_LT(maze.TanTable[1440], -3000.0f);
  EXPECT_NEAR(maze.SinTable[1440], -1.0f, 1e-6);
  EXPECT_EQ(maze.CosTable[1920], static_cast<float>(std::cos(TableAngle(1920))));
  EXPECT_GT(maze.SinTable[1920], 0.0f);  // the same direction as 0
}

struct RayIndex {
  int angle;
  int column0;
  int column160;
};

class RayIndexTest : public ::testing::TestWithParam<RayIndex> {};

TEST_P(RayIndexTest, ColumnsUseConsecutiveIndicesFromTheFirstRay) {
  const RayIndex r = GetParam();
  const int first = Dererori::FirstRayIndex(r.angle);
  EXPECT_EQ(first, r.column0);
  EXPECT_EQ((first + 160) % 1920, r.column160);
}

INSTANTIATE_TEST_SUITE_P(Angles, RayIndexTest,
                         ::testing::Values(RayIndex{0, 1760, 0}, RayIndex{480, 320, 480}, RayIndex{640, 481, 641},
                                           RayIndex{1600, 1441, 1601}, RayIndex{1920, 1760, 0},
                                           RayIndex{159, 1919, 159}, RayIndex{160, 0, 160}));

// A view form with a map and the shipped wall texture on a test machine.
class CasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.maze.BuildTables();
    view.maze.MapSize = 10;
    view.display.InitDisplay(view, 320, 200, 16);
    ASSERT_TRUE(view.display.LoadSurface(std::string(MAZE_WINDOW_DATA_DIR "\\wall.bmp"), 64, 64));
  }
  // A closed ring of walls around a free 10 x 10 square.
  void RingMap() {
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) view.maze.Map(x, y) = (x == 0 || y == 0 || x == 9 || y == 9) ? 1 : 0;
    }
  }
  void Place(float x, float y, int16_t angle) {
    view.maze.PlayerX = x;
    view.maze.PlayerY = y;
    view.maze.PlayerAngle = angle;
  }
  uint16_t Back(int x, int y) const { return view.display.back_buffer().Pixel(x, y); }
  uint16_t Wall(int u, int row) const { return view.display.picture(1)->Pixel(u, row); }

  platform::TestHost host;
  platform::Machine machine{host};
  platform::forms::Application app{machine, MAZE_WINDOW_DATA_DIR};
  FrmMazewalk view{app};
};

TEST_F(CasterTest, AtTheStartTheMiddleColumnMeetsTheFarRowStraightAhead) {
  RingMap();
  Place(128, 128, 480);
  view.maze.CastRays(view.display);
  // Column 160 uses index 480: its distance is the y difference alone, 448.
  const int32_t half = static_cast<int32_t>(std::lrint(64.0f / (448.0f * view.maze.CosTable[0]) * 277.0f)) / 2;
  EXPECT_EQ(half, 20);
  EXPECT_EQ(view.maze.RayEndX[160], 64);   // round(127.98) \ 2
  EXPECT_EQ(view.maze.RayEndY[160], 288);  // the edge of row 9, halved
  // Its texture column is the hit's x modulo 64: 0.
  for (int t = 0; t < 200; ++t) {
    const bool in = t >= 100 - half && t < 100 + half;
    ASSERT_EQ(Back(160, t), in ? Wall(0, (t - (100 - half)) * 63 / (2 * half)) : 0) << t;
  }
}

TEST_F(CasterTest, ColumnHitsTakeTheirTextureColumnFromY) {
  RingMap();
  Place(300, 200, 0);  // looking along growing x at the wall of column 9 (x = 576)
  view.maze.CastRays(view.display);
  // Column 160 uses index 0: a column hit at x 576, y a little past 200, at a
  // distance of 276 (+ 1): half height 32, texture column 200 mod 64 = 8.
  EXPECT_EQ(view.maze.RayEndX[160], 288);
  EXPECT_EQ(view.maze.RayEndY[160], 100);
  EXPECT_EQ(Back(160, 67), 0);
  EXPECT_EQ(Back(160, 68), Wall(8, 0));
  EXPECT_EQ(Back(160, 100), Wall(8, 31));
  EXPECT_EQ(Back(160, 131), Wall(8, 62));
  EXPECT_EQ(Back(160, 132), 0);
}

struct NearWall {
  const char* name;
  float y;
};

class NearWallTest : public CasterTest, public ::testing::WithParamInterface<NearWall> {};

// Facing the wall of the row above from (or just below) its edge: the
// distance is 0 or a fraction of a unit, and the slice covers the column.
TEST_P(NearWallTest, TheSliceIsBoundedAndCoversTheColumn) {
  RingMap();
  view.maze.Map(2, 1) = 1;
  Place(128, GetParam().y, 1440);
  view.maze.CastRays(view.display);
  for (int t = 0; t < 200; ++t) EXPECT_NE(Back(160, t), 0) << t;
  // The texture's middle rows fill the screen: the slice is 65334 rows tall.
  EXPECT_EQ(Back(160, 100), Wall(0, 31));
  EXPECT_EQ(Back(160, 0), Wall(0, (100 - (100 - kMaxHalfHeight)) * 63 / (2 * kMaxHalfHeight)));
}

INSTANTIATE_TEST_SUITE_P(Distances, NearWallTest,
                         ::testing::Values(NearWall{"on_the_edge", 128.0f}, NearWall{"a_tenth_away", 128.1f},
                                           NearWall{"a_quarter_away", 128.25f}),
                         [](const auto& info) { return info.param.name; });

TEST_F(CasterTest, AMapWithoutWallsDrawsNothingAndStaysInTheArray) {
  // No outer ring at all: every ray runs out of the square or the array.
  view.maze.MapSize = 20;
  for (int16_t angle = 0; angle <= 1920; angle = static_cast<int16_t>(angle + 15)) {
    Place(128, 128, angle);
    view.maze.CastRays(view.display);
  }
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(Back(x, y), 0);
  }
}

TEST_F(CasterTest, AnOpenRingLetsRaysRunOnWithoutLeavingTheArray) {
  RingMap();
  for (int x = 1; x < 9; ++x) view.maze.Map(x, 9) = 0;  // the bottom row is open
  for (int y = 1; y < 9; ++y) view.maze.Map(9, y) = 0;  // and the right column
  // Standing in the open corner and beyond the square, looking every way.
  for (float p : {560.0f, 700.0f, 5000.0f}) {
    for (int16_t angle = 0; angle <= 1920; angle = static_cast<int16_t>(angle + 5)) {
      Place(p, p, angle);
      view.maze.CastRays(view.display);
    }
  }
  // Looking down the open bottom from inside: the middle ray finds nothing, its
  // row search leaves the array and its column search ends far below, held
  // at the 16-bit limit.
  view.display.SetFillStyle(0);
  view.display.SetFillColor(0, 0, 0);
  view.display.DrawBox(0, 0, 320, 200);
  Place(300, 300, 480);
  view.maze.CastRays(view.display);
  EXPECT_EQ(view.maze.RayEndX[160], 128);
  EXPECT_EQ(view.maze.RayEndY[160], 32767);
  for (int t = 0; t < 200; ++t) EXPECT_EQ(Back(160, t), 0);
}

class LoadMapTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return folder_.string() + "\\" + name;
  }
  TestFolder temp_{"maze_window_load_map_"};
  const fs::path& folder_ = temp_.path();
};

TEST_F(LoadMapTest, OneNumberALineAndRowsOfCommaSeparatedNumbersGiveTheSameMap) {
  std::string lines, rows;
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const int v = (x * 7 + y * 3) % 5 == 0 ? 1 : 0;
      lines += std::to_string(v) + "\r\n";
      rows += std::to_string(v) + (x < 9 ? "," : "\r\n");
    }
  }
  Dererori a, b;
  a.LoadMap(Write("LINES.DAT", lines), false);
  b.LoadMap(Write("rows.dat", rows), false);
  EXPECT_EQ(a.MapSize, 10);
  for (int y = 0; y < kMapHeight; ++y) {
    for (int x = 0; x < kMapWidth; ++x) ASSERT_EQ(a.Map(x, y), b.Map(x, y)) << x << "," << y;
  }
  EXPECT_EQ(a.Map(0, 0), 1);
  EXPECT_EQ(a.Map(1, 0), 0);
  EXPECT_EQ(a.Map(5, 0), 1);
  EXPECT_EQ(a.Map(0, 5), 1);
}

TEST_F(LoadMapTest, ValuesRoundHalfToEvenExtrasAreIgnoredAndTheRestStaysZero) {
  std::string text = "2.5 3.5 -0.5 1.5";
  for (int i = 4; i < 400; ++i) text += " 1";
  text += " 9 9 9 x";  // after the 400th number: never read
  Dererori maze;
  maze.LoadMap(Write("Map.dat", text), true);
  EXPECT_EQ(maze.MapSize, 20);
  EXPECT_EQ(maze.Map(0, 0), 2);
  EXPECT_EQ(maze.Map(1, 0), 4);
  EXPECT_EQ(maze.Map(2, 0), 0);
  EXPECT_EQ(maze.Map(3, 0), 2);
  EXPECT_EQ(maze.Map(19, 19), 1);
  EXPECT_EQ(maze.Map(20, 0), 0);
  EXPECT_EQ(maze.Map(0, 20), 0);
  EXPECT_EQ(maze.Map(320, 200), 0);
}

TEST(ShippedMapsTest, HaveAClosedRingAndAFreeStartCell) {
  for (auto [name, full_screen] : {std::pair{"\\Map.dat", true}, std::pair{"\\Map2.dat", false}}) {
    Dererori maze;
    maze.LoadMap(std::string(MAZE_WINDOW_DATA_DIR) + name, full_screen);
    const int n = maze.MapSize;
    int walls = 0;
    for (int i = 0; i < n; ++i) {
      EXPECT_NE(maze.Map(i, 0), 0) << name;
      EXPECT_NE(maze.Map(i, n - 1), 0) << name;
      EXPECT_NE(maze.Map(0, i), 0) << name;
      EXPECT_NE(maze.Map(n - 1, i), 0) << name;
      for (int j = 1; j < n - 1; ++j) walls += maze.Map(i, j) != 0 && i > 0 && i < n - 1;
    }
    EXPECT_EQ(maze.Map(2, 2), 0) << name;
    EXPECT_GT(walls, n) << name << ": walls inside the ring make it a maze";
  }
}

}  // namespace
}  // namespace maze_window
