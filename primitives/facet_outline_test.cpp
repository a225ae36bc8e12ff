#include "primitives/facet_outline.h"

#include <algorithm>
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/headless_program.h"
#include "tests/support/raw_pictures.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_machine.h"

namespace {

// A straight run of pixels: horizontal, vertical or at 45 degrees.
struct Stroke {
  int x_from, y_from, x_to, y_to;
};

struct OutlineCase {
  const char* name;
  std::array<float, 6> corners;
  float c;
  uint8_t colour;
  std::vector<Stroke> pixels;  // every pixel drawn, nothing else
};

void PrintTo(const OutlineCase& c, std::ostream* out) { *out << c.name; }

int Sign(int v) { return (v > 0) - (v < 0); }

class OutlineTriangleCases : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(OutlineTriangleCases, DrawTheThreeEdges) {
  const OutlineCase& outline = GetParam();
  TestMachine t;
  t.rt.SetGraphicsMode();
  const std::array<float, 6> given = outline.corners;
  std::array<float, 6> k = given;
  const float c = outline.c;
  OutlineTriangle(t.rt, k[0], k[1], k[2], k[3], k[4], k[5], c);

  Page expected;
  for (const Stroke& run : outline.pixels) {
    const int dx = Sign(run.x_to - run.x_from), dy = Sign(run.y_to - run.y_from);
    for (int x = run.x_from, y = run.y_from;; x += dx, y += dy) {
      expected[static_cast<uint16_t>(320 * y + x)] = outline.colour;
      if (x == run.x_to && y == run.y_to) break;
    }
  }
  EXPECT_EQ(FirstDifference(t.rt.screen(), expected), "");
  EXPECT_EQ(k, given) << "the corners are left as they were";
}

INSTANTIATE_TEST_SUITE_P(
    OutlineTriangle, OutlineTriangleCases,
    ::testing::Values(
        OutlineCase{"RightAngle", {10, 10, 30, 10, 10, 30}, 5, 5,
                    {{10, 10, 30, 10}, {30, 10, 10, 30}, {10, 30, 10, 10}}},
        // Two equal corners: one edge is a single pixel, the other two coincide.
        OutlineCase{"TwoEqualCorners", {40, 50, 40, 50, 60, 50}, 7, 7, {{40, 50, 60, 50}}},
        OutlineCase{"AllCornersEqual", {319, 199, 319, 199, 319, 199}, 2, 2,
                    {{319, 199, 319, 199}}},
        // Corners off the screen: only what lies on it is drawn.
        OutlineCase{"OffTheScreen", {-10, 50, 330, 50, 160, 50}, 1, 1, {{0, 50, 319, 50}}},
        // The colour is rounded half to even and counts with its low byte.
        OutlineCase{"ColourHalfDown", {5, 5, 5, 5, 6, 5}, 4.5f, 4, {{5, 5, 6, 5}}},
        OutlineCase{"ColourHalfUp", {5, 5, 5, 5, 6, 5}, 5.5f, 6, {{5, 5, 6, 5}}},
        OutlineCase{"ColourLowByte", {5, 5, 5, 5, 6, 5}, 260.2f, 4, {{5, 5, 6, 5}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FacetOutline, Draws401OutlinesSeededByTheTimerThenWaits) {
  TestFolder folder;
  auto run = [&](const char* time) {
    return RunHeadless({"facet_outline", "", &RunFacetOutline},
                       {"--keys", "x", "--time", time, "--shots", folder.str()});
  };
  const auto first = run("500");
  ASSERT_EQ(first.exit_status, 0) << first.error_output;
  ASSERT_EQ(first.shots.size(), 2u);  // the wait, the end
  const auto& outlines = first.shots[0];
  ASSERT_EQ(outlines.size(), kRawBytes);
  std::array<bool, 256> seen{};
  for (int i = 0; i < 64000; ++i) seen[outlines[i]] = true;
  EXPECT_GT(std::count(seen.begin(), seen.end(), true), 100) << "outlines in random colours";
  // Outlines, not areas: much of the screen stays colour 0.
  EXPECT_GT(std::count(outlines.begin(), outlines.begin() + 64000, 0), 10000);

  EXPECT_EQ(run("500").shots.at(0), outlines);
  EXPECT_NE(run("501").shots.at(0), outlines);
}

}  // namespace
