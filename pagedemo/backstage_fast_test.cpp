// backstage_fast: its line and triangle routines against hand-worked pixels,
// the off-screen phase, and the whole program run headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "common/random_values.h"
#include "common/short_names.h"
#include "pagedemo/backstage_fast.h"
#include "pagedemo/pixel_sets.h"
#include "pagelib/short_names.h"
#include "platform/machine/machine.h"
#include "platform/machine/test_host.h"
#include "platform/runtime/runtime.h"
#include "tests/support/headless_program.h"
#include "tests/support/raw_pictures.h"
#include "tests/support/test_folder.h"

void RunBackstageFast(platform::Runtime& rt);

namespace {

using backstage_fast::DrawLine;
using backstage_fast::PaintTriangle;

constexpr int kRounds = 500;

bool AllZero(const Page& page) {
  return std::all_of(page.bytes, page.bytes + kPictureBytes, [](uint8_t b) { return b == 0; });
}

// ---------------------------------------------------------------------------
// DrawLine

struct LineCase {
  int16_t x1, y1, x2, y2;
  std::set<Pixel> pixels;
};

TEST(DrawLine, StepsTheLongerAxisAndEndsOneStepBeyond) {
  std::set<Pixel> row0;
  for (int x = 0; x <= 319; ++x) row0.insert({x, 0});  // x = 320 is dropped
  const LineCase cases[] = {
      {10, 5, 10, 5, {{10, 5}, {10, 6}}},                          // a single point
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},      // y = round(k / 3)
      {319, 0, 0, 0, row0},                                        // exchanged, then along x
      {5, 3, 5, 0, {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}}},      // exchanged, along y
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},      // equal axes: along y
      {0, 0, 1, 2, {{0, 0}, {0, 1}, {1, 2}, {2, 3}}},              // x = 0.5, 1.5 round to even
      {20, 10, 17, 11, {{17, 11}, {18, 11}, {19, 10}, {20, 10}, {21, 10}}},  // slope -1/3
      {-3, 199, 1, 199, {{0, 199}, {1, 199}, {2, 199}}},           // clipped at the left edge
      {100, 198, 100, 199, {{100, 198}, {100, 199}}},              // the step to row 200 is dropped
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", "
                                    << c.y2 << ")");
    auto page = MakePage();
    int16_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2, colour = 256 + 9;
    DrawLine(*page, x1, y1, x2, y2, colour);
    EXPECT_EQ(SetPixels(*page), c.pixels);
    const Pixel first = *c.pixels.begin();
    EXPECT_EQ(PixelColour(*page, first.first, first.second), 9) << "the colour's low byte";
  }
}

TEST(DrawLine, PutsItsEndPointsInOrderInTheCallersVariables) {
  auto page = MakePage();
  int16_t x1 = 319, y1 = 7, x2 = 0, y2 = 0, colour = 1;
  DrawLine(*page, x1, y1, x2, y2, colour);
  EXPECT_EQ(std::make_pair(x1, y1), std::make_pair(int16_t{0}, int16_t{0}));
  EXPECT_EQ(std::make_pair(x2, y2), std::make_pair(int16_t{319}, int16_t{7}));
}

// Lines reaching far outside, to the ends of the 16-bit range, set only pixels
// of the page.
TEST(DrawLine, FarOutsideEndPointsAreClipped) {
  std::set<Pixel> row, column;
  for (int x = 0; x <= 319; ++x) row.insert({x, 100});
  for (int y = 0; y <= 199; ++y) column.insert({160, y});
  const LineCase cases[] = {
      {-32768, 100, 32767, 100, row},
      {160, -30000, 160, 30000, column},
      {-32768, -32768, -32000, -32000, {}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", "
                                    << c.y2 << ")");
    auto page = MakePage();
    int16_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2, colour = 3;
    DrawLine(*page, x1, y1, x2, y2, colour);
    EXPECT_EQ(SetPixels(*page), c.pixels);
  }
}

// ---------------------------------------------------------------------------
// PaintTriangle

struct TriangleCase {
  const char* name;
  float x1, y1, x2, y2, x3, y3;
  std::vector<Span> rows;
};

TEST(PaintTriangle, FillsTheRowsOfBothParts) {
  std::vector<Span> right_angle, thin;
  for (int y = 0; y <= 4; ++y) right_angle.push_back({y, 0, y});
  for (int y = 10; y <= 19; ++y) thin.push_back({y, 50, 50});
  const TriangleCase cases[] = {
      // All three y equal: one row from the first to the second corner.
      {"flat", 50, 30, 10, 30, 90, 30, {{30, 10, 50}}},
      // Rows 10 and 11 above y2 (y = 10.4, 11.4), 12 to 19 below (12.4 to 19.4).
      {"fractional start", 50, 10.4f, 50, 12, 50, 20, thin},
      // Upper part rows 0 to 3 from x = 0 to y; the lower part starts at x2.
      {"right angle", 0, 0, 4, 4, 0, 4, right_angle},
      // The same corners in another order are sorted first.
      {"right angle, unsorted", 0, 4, 4, 4, 0, 0, right_angle},
      {"right angle, reversed", 4, 4, 0, 4, 0, 0, right_angle},
      // Rows clipped by HLine at the page's edges; the last row is only the
      // third corner, off the page.
      {"over the edges", -2, 197, 400, 197, -2, 199, {{197, 0, 319}, {198, 0, 199}}},
  };
  for (const TriangleCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = MakePage();
    float x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2, x3 = c.x3, y3 = c.y3;
    int16_t colour = 256 + 12;
    PaintTriangle(*page, x1, y1, x2, y2, x3, y3, colour);
    EXPECT_EQ(SetPixels(*page), SpanPixels(c.rows));
    EXPECT_LE(y1, y2);
    EXPECT_LE(y2, y3);
  }
}

TEST(PaintTriangle, RowOfTheThirdCornerIsNotDrawnWhenYPassesIt) {
  auto page = MakePage();
  float x1 = 100, y1 = 10.4f, x2 = 60, y2 = 12, x3 = 140, y3 = 20;
  int16_t colour = 5;
  PaintTriangle(*page, x1, y1, x2, y2, x3, y3, colour);
  std::set<int> rows;
  for (const Pixel& p : SetPixels(*page)) rows.insert(p.second);
  EXPECT_EQ(rows, (std::set<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
}

// Beyond 2^24 a step of 1 is lost in single precision: the walk stops there
// instead of running for ever. Row 2^24 keeps its low 16 bits: row 0, drawn
// once by each part.
TEST(PaintTriangle, StopsWhereAStepOfOneIsLost) {
  auto page = MakePage();
  float x1 = 5, y1 = 16777216.0f, x2 = 5, y2 = 16777218.0f, x3 = 5, y3 = 16777220.0f;
  int16_t colour = 20;
  PaintTriangle(*page, x1, y1, x2, y2, x3, y3, colour);
  EXPECT_EQ(SetPixels(*page), (std::set<Pixel>{{5, 0}}));
}

// ---------------------------------------------------------------------------
// The program

class Program : public ::testing::Test {
 protected:
  platform::TestHost host;
  platform::Machine machine{host};
  platform::Runtime rt{machine};
  std::unique_ptr<Page> page = MakePage();
  std::unique_ptr<BlockBuffer> sprite = MakeBlockBuffer();
};

TEST_F(Program, ScreenAndPagesAre4096ByteAligned) {
  EXPECT_EQ(reinterpret_cast<uintptr_t>(rt.screen().bytes) % 4096, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(page->bytes) % 4096, 0u);
}

TEST_F(Program, StartTakesTheFaceAsSpriteAndClearsTheScreen) {
  backstage_fast::Start(rt, *page, *sprite);
  EXPECT_EQ((*sprite)[0], 17);
  EXPECT_EQ((*sprite)[1], 17);
  const uint8_t* pixels = sprite->bytes + 2;
  EXPECT_EQ(pixels[8 * 17 + 8], 14) << "the face's centre is yellow";
  EXPECT_EQ(pixels[7 * 17 + 7], 16) << "a pupil";
  EXPECT_TRUE(std::all_of(sprite->bytes + 2 + 291, sprite->bytes + kSegmentBytes,
                          [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(AllZero(rt.screen()));
  const uint8_t background = page->bytes[0];
  EXPECT_TRUE(std::all_of(page->bytes, page->bytes + kPictureBytes,
                          [background](uint8_t b) { return b == background; }));
}

// Phase 1 draws on the page only: the screen stays black until the copy, and
// the program's first picture is exactly the page the rounds drew.
TEST_F(Program, OffScreenRoundsLeaveTheScreenBlackUntilTheCopy) {
  backstage_fast::Start(rt, *page, *sprite);
  const auto before = std::make_unique<Page>(*page);
  for (int round = 1; round <= kRounds; ++round) {
    backstage_fast::DrawRound(rt, *page, *sprite);
    ASSERT_TRUE(AllZero(rt.screen())) << "round " << round;
  }
  EXPECT_NE(std::memcmp(page->bytes, before->bytes, kPictureBytes), 0);

  HeadlessRun run = RunHeadless({"backstage_fast", "", &RunBackstageFast}, {"--keys", "x x"});
  ASSERT_EQ(run.exit_status, 0) << run.error_output;
  ASSERT_FALSE(run.shots.empty());
  ASSERT_EQ(run.shots[0].size(), kRawBytes);
  EXPECT_EQ(std::memcmp(run.shots[0].data(), page->bytes, kPictureBytes), 0);

  // Phase 2 starts from a screen of one random colour and draws on it.
  Page& screen = rt.screen();
  const int16_t background = ScaledRounded(rt.Rnd(), 255);
  FillPage(screen, background);
  for (int round = 1; round <= kRounds; ++round) backstage_fast::DrawRound(rt, screen, *sprite);
  ASSERT_GE(run.shots.size(), 2u);
  EXPECT_EQ(std::memcmp(run.shots[1].data(), screen.bytes, kPictureBytes), 0);
}

// One round as the program states it: a pixel, a line, a horizontal and a
// vertical span, a filled triangle, the sprite opaque and transparent, each
// value drawn in the order of the arguments.
void StatedRound(platform::Runtime& rt, Page& target, const BlockBuffer& sprite) {
  // A random value as a whole number or a real, each drawn afresh.
  auto whole = [&](int n) { return ScaledRounded(rt.Rnd(), n); };
  auto real = [&](int n) { return Scaled(rt.Rnd(), n); };
  const int16_t px = whole(319), py = whole(199), pc = whole(255);
  PutPixel(target, px, py, pc);
  int16_t lx1 = whole(319), ly1 = whole(199), lx2 = whole(319), ly2 = whole(199);
  int16_t lc = whole(255);
  DrawLine(target, lx1, ly1, lx2, ly2, lc);
  const int16_t hx1 = whole(319), hx2 = whole(319), hy = whole(199), hc = whole(255);
  HLine(target, hx1, hx2, hy, hc);
  const int16_t vx = whole(319), vy1 = whole(199), vy2 = whole(199), vc = whole(255);
  VLine(target, vx, vy1, vy2, vc);
  float tx1 = real(319), ty1 = real(199), tx2 = real(319), ty2 = real(199);
  float tx3 = real(319), ty3 = real(199);
  int16_t tc = whole(255);
  PaintTriangle(target, tx1, ty1, tx2, ty2, tx3, ty3, tc);
  const int16_t ox = whole(319), oy = whole(199);
  PutBlock(target, ox, oy, sprite, 0);
  const int16_t sx = whole(319), sy = whole(199);
  PutBlockTransparent(target, sx, sy, sprite, 0);
}

// The pictures at the two waits against the program stated step by step.
TEST(BackstageFast, EachRoundDrawsItsFiguresInTheStatedOrder) {
  const auto run = RunHeadless({"backstage_fast", "", &RunBackstageFast}, {"--keys", "x x", "--time", "100"});
  ASSERT_EQ(run.exit_status, 0) << run.error_output;
  ASSERT_EQ(run.shots.size(), 3u);

  FaceStart start(100);
  platform::Runtime& rt = start.rt;
  Page& screen = start.machine.video();
  auto& page = start.page;
  auto& sprite = start.sprite;
  FillPage(screen, 0);
  FillPage(*page, ScaledRounded(rt.Rnd(), 255));
  for (int round = 1; round <= 500; ++round) StatedRound(rt, *page, *sprite);
  EXPECT_TRUE(std::equal(page->bytes, page->bytes + kPictureBytes, run.shots[0].begin())) << "phase 1's page";
  FillPage(screen, ScaledRounded(rt.Rnd(), 255));
  for (int round = 1; round <= 500; ++round) StatedRound(rt, screen, *sprite);
  EXPECT_TRUE(std::equal(screen.bytes, screen.bytes + kPictureBytes, run.shots[1].begin()))
      << "phase 2 on a screen of one random colour";
}

TEST(BackstageFast, HeadlessRunGivesThePageTheSecondPhaseAndTheEnd) {
  TestFolder temp;
  const std::filesystem::path dir = temp.path();
  HeadlessRun run =
      RunHeadless({"backstage_fast", "", &RunBackstageFast}, {"--keys", "x x", "--shots", dir.string()});
  ASSERT_EQ(run.exit_status, 0) << run.error_output;
  ASSERT_EQ(run.shots.size(), 3u);
  for (const auto& shot : run.shots) ASSERT_EQ(shot.size(), kRawBytes);
  EXPECT_NE(run.shots[0], run.shots[1]) << "phase 2 draws a new picture";
  EXPECT_EQ(run.shots[1], run.shots[2]) << "nothing is drawn after the last wait";
  for (const char* name : {"000.png", "000.raw", "001.png", "001.raw", "002.png", "002.raw"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
