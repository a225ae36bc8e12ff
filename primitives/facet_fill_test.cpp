#include "primitives/facet_fill.h"

#include <algorithm>
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/headless_program.h"
#include "tests/support/raw_pictures.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_machine.h"

namespace {

struct Span {
  int y, x_from, x_to;
};

struct Corners {
  float x1, y1, x2, y2, x3, y3;
};

struct FillCase {
  const char* name;
  Corners corners;
  std::vector<Span> rows;  // every pixel drawn, nothing else
};

void PrintTo(const FillCase& c, std::ostream* out) { *out << c.name; }

class FillTriangleCases : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillTriangleCases, DrawExactlyTheseRows) {
  const FillCase& fill = GetParam();
  TestMachine t;
  t.rt.SetGraphicsMode();
  Corners k = fill.corners;
  float c = 9;
  FillTriangle(t.rt, k.x1, k.y1, k.x2, k.y2, k.x3, k.y3, c);

  Page expected;
  for (const Span& span : fill.rows) {
    for (int x = span.x_from; x <= span.x_to; ++x) {
      expected[static_cast<uint16_t>(320 * span.y + x)] = 9;
    }
  }
  EXPECT_EQ(FirstDifference(t.rt.screen(), expected), "");
  EXPECT_EQ(c, 9);
}

INSTANTIATE_TEST_SUITE_P(
    FillTriangle, FillTriangleCases,
    ::testing::Values(
        // Upper part empty; the first row runs from x2 to x1.
        FillCase{"FlatTop", {10, 10, 18, 10, 14, 14},
                 {{10, 10, 18}, {11, 11, 17}, {12, 12, 16}, {13, 13, 15}, {14, 14, 14}}},
        // The lower part draws the one row y3, from x2 to x3.
        FillCase{"FlatBottom", {14, 10, 10, 14, 18, 14},
                 {{10, 14, 14}, {11, 13, 15}, {12, 12, 16}, {13, 11, 17}, {14, 10, 18}}},
        // The upper part already reaches past y3: the lower part draws nothing.
        FillCase{"FlatBottomBetweenRows", {14, 10, 10, 12.5f, 18, 12.5f},
                 {{10, 14, 14}, {11, 12, 16}, {12, 11, 17}}},
        // One row from x2 to x1; the third corner lies outside it and is left out.
        FillCase{"OneRow", {10, 50, 30, 50, 50, 50}, {{50, 10, 30}}},
        FillCase{"OnePixel", {40, 40, 40, 40, 40, 40}, {{40, 40, 40}}},
        // Edge A restarts exactly at x2 on row 12, half a row below y2.
        FillCase{"CornerBetweenRows", {10, 10, 30, 11.5f, 10, 14},
                 {{10, 10, 10}, {11, 10, 23}, {12, 10, 30}, {13, 10, 22}, {14, 10, 14}}},
        // Rows above the screen are stepped through; the line leaves out what is outside.
        FillCase{"OverTopLeftCorner", {-4, -2, 4, -2, -4, 6}, {{0, 0, 2}, {1, 0, 1}, {2, 0, 0}}},
        // Edge B passes 318.5 and 319.5, which round to the even neighbours.
        FillCase{"OverBottomRightCorner", {318, 196, 322, 196, 322, 204},
                 {{196, 318, 319}, {197, 318, 319}, {198, 319, 319}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SortCase {
  const char* name;
  Corners given;
  Corners sorted;
};

void PrintTo(const SortCase& c, std::ostream* out) { *out << c.name; }

class FillTriangleSorting : public ::testing::TestWithParam<SortCase> {};

TEST_P(FillTriangleSorting, LeavesTheCallersCornersSortedByRow) {
  TestMachine t;
  t.rt.SetGraphicsMode();
  Corners k = GetParam().given;
  float c = 1;
  FillTriangle(t.rt, k.x1, k.y1, k.x2, k.y2, k.x3, k.y3, c);
  const Corners& want = GetParam().sorted;
  EXPECT_EQ((std::array{k.x1, k.y1, k.x2, k.y2, k.x3, k.y3}),
            (std::array{want.x1, want.y1, want.x2, want.y2, want.x3, want.y3}));
}

INSTANTIATE_TEST_SUITE_P(
    FillTriangle, FillTriangleSorting,
    ::testing::Values(
        SortCase{"Reversed", {20, 17, 10, 14, 14, 10}, {14, 10, 10, 14, 20, 17}},
        SortCase{"EqualRowsKeepTheirOrder", {160, 60, 110, 0, 210, 0}, {110, 0, 210, 0, 160, 60}},
        SortCase{"EqualRowsOtherOrder", {160, 60, 210, 0, 110, 0}, {210, 0, 110, 0, 160, 60}},
        SortCase{"AllOnOneRow", {30, 5, 10, 5, 20, 5}, {30, 5, 10, 5, 20, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

// Beyond 2^24 a step of 1 is lost in single precision: the walk stops there
// instead of running for ever, and draws nothing on the screen.
TEST(FillTriangle, StopsWhereAStepOfOneIsLost) {
  TestMachine t;
  t.rt.SetGraphicsMode();
  float x1 = 5, y1 = 16777216.0f, x2 = 5, y2 = 16777218.0f, x3 = 5, y3 = 16777220.0f, c = 20;
  FillTriangle(t.rt, x1, y1, x2, y2, x3, y3, c);
  TestMachine blank;
  blank.rt.SetGraphicsMode();
  EXPECT_EQ(FirstDifference(t.rt.screen(), blank.rt.screen()), "");
}

TEST(FillTriangle, AnyOrderOfWholeNumberCornersFillsTheSameArea) {
  const std::array<std::array<float, 2>, 3> corners{{{14, 10}, {10, 14}, {20, 17}}};
  std::array<int, 3> order{0, 1, 2};
  TestMachine first;
  first.rt.SetGraphicsMode();
  bool have_first = false;
  do {
    TestMachine t;
    t.rt.SetGraphicsMode();
    float x1 = corners[order[0]][0], y1 = corners[order[0]][1];
    float x2 = corners[order[1]][0], y2 = corners[order[1]][1];
    float x3 = corners[order[2]][0], y3 = corners[order[2]][1];
    float c = 5;
    FillTriangle(t.rt, x1, y1, x2, y2, x3, y3, c);
    if (!have_first) {
      first.rt.screen() = t.rt.screen();
      have_first = true;
    }
    EXPECT_EQ(FirstDifference(t.rt.screen(), first.rt.screen()), "")
        << "order " << order[0] << order[1] << order[2];
  } while (std::next_permutation(order.begin(), order.end()));
  // Every row from 10 to 17 is drawn, nothing above or below.
  for (int y = 0; y < 200; ++y) {
    const auto row = first.rt.screen().bytes + 320 * y;
    EXPECT_EQ(std::count(row, row + 320, 5) > 0, y >= 10 && y <= 17) << "row " << y;
  }
}

// The rows of the screen that hold the colour.
std::vector<int> RowsWith(const Page& screen, uint8_t colour) {
  std::vector<int> rows;
  for (int y = 0; y < 200; ++y) {
    const auto row = screen.bytes + 320 * y;
    if (std::count(row, row + 320, colour) > 0) rows.push_back(y);
  }
  return rows;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> rows;
  for (int y = from; y <= to; ++y) rows.push_back(y);
  return rows;
}

TEST(FillTriangle, FixedPairHas61RowsEachAndMeetsInColour3) {
  TestMachine t;
  t.rt.SetGraphicsMode();
  float x1 = 160, y1 = 60, x2 = 110, y2 = 0, x3 = 210, y3 = 0, c = 4;
  FillTriangle(t.rt, x1, y1, x2, y2, x3, y3, c);
  EXPECT_EQ(RowsWith(t.rt.screen(), 4), Range(0, 60));

  TestMachine up;
  up.rt.SetGraphicsMode();
  float u1 = 110, v1 = 120, u2 = 160, v2 = 60, u3 = 210, v3 = 120, d = 3;
  FillTriangle(up.rt, u1, v1, u2, v2, u3, v3, d);
  EXPECT_EQ(RowsWith(up.rt.screen(), 3), Range(60, 120));
  const auto last = up.rt.screen().bytes + 320 * 120;
  EXPECT_EQ(std::count(last, last + 320, 3), 101);
  EXPECT_EQ(last[110], 3);
  EXPECT_EQ(last[210], 3);

  float w1 = 110, z1 = 120, w2 = 160, z2 = 60, w3 = 210, z3 = 120, e = 3;
  FillTriangle(t.rt, w1, z1, w2, z2, w3, z3, e);
  EXPECT_EQ(t.rt.screen()[320 * 60 + 160], 3);
}

TEST(FacetFill, ShowsTheFixedPairThenRandomTrianglesSeededByTheTimer) {
  TestFolder folder;
  auto run = [&](const char* time) {
    return RunHeadless({"facet_fill", "", &RunFacetFill},
                       {"--keys", "x x", "--time", time, "--shots", folder.str()});
  };
  const auto at_noon = run("43200");
  ASSERT_EQ(at_noon.exit_status, 0) << at_noon.error_output;
  ASSERT_EQ(at_noon.shots.size(), 3u);  // two waits, the end
  const auto& pair = at_noon.shots[0];
  ASSERT_EQ(pair.size(), kRawBytes);
  EXPECT_EQ(RawPixel(pair, 160, 60), 3);
  EXPECT_EQ(RawPixel(pair, 160, 30), 4);
  EXPECT_EQ(RawPixel(pair, 110, 0), 4);
  EXPECT_EQ(RawPixel(pair, 210, 0), 4);
  EXPECT_EQ(RawPixel(pair, 160, 90), 3);
  EXPECT_EQ(RawPixel(pair, 110, 120), 3);
  EXPECT_EQ(RawPixel(pair, 210, 120), 3);
  EXPECT_EQ(RawPixel(pair, 109, 0), 0);
  EXPECT_EQ(RawPixel(pair, 160, 121), 0);
  EXPECT_EQ(std::count_if(pair.begin(), pair.begin() + 64000,
                          [](uint8_t p) { return p != 0 && p != 3 && p != 4; }),
            0);

  const auto& random = at_noon.shots[1];
  ASSERT_EQ(random.size(), kRawBytes);
  std::array<bool, 256> seen{};
  for (int i = 0; i < 64000; ++i) seen[random[i]] = true;
  EXPECT_GT(std::count(seen.begin(), seen.end(), true), 100) << "401 triangles in random colours";
  EXPECT_EQ(at_noon.shots[2], random) << "the end shows the last picture";

  // The same start time gives the same triangles, another start time others.
  EXPECT_EQ(run("43200").shots.at(1), random);
  EXPECT_NE(run("100").shots.at(1), random);
}

}  // namespace
