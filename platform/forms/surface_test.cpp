/*
 * Checks the drawing primitives of a 16-bit surface pixel by pixel: colour packing, copies, fills,
 * outlines, lines, scaling and text. A typical test paints a target in one background colour,
 * makes a single drawing call and compares the pixels with a value worked out here from
 * coordinates, so a stray write shows up as well as a missing one. Cases that differ only in
 * geometry sit in tables that feed one parameterized body. No surface is shared between tests, so
 * they can run in any order.
 */
#include "platform/forms/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace platform::forms {
namespace {

// Must stay a value that Numbered never yields and no test draws with, or an untouched pixel could
// not be told from a drawn one. The largest numbered value used is 0x100 + 16 * 63 + 3 = 1267,
// well below 0x1234 = 4660.
constexpr uint16_t kBackground = 0x1234;

// A source whose every pixel differs and is never black or the background.
Surface Numbered(int width, int height) {
  Surface s(width, height);
  for (int y = 0; y < height; ++y) {
    // The value encodes its own position, 16 per row and 1 per column: (2, 3) holds 0x100 + 48 + 2
    // = 0x132. This stays unique only up to a width of 16; at width 17 pixel (16, 0) would equal
    // pixel (0, 1).
    for (int x = 0; x < width; ++x) s.Pixel(x, y) = static_cast<uint16_t>(0x100 + 16 * y + x);
  }
  return s;
}

Surface Filled(int width, int height, uint16_t colour) {
  Surface s(width, height);
  s.Fill(colour);
  return s;
}

TEST(SurfaceTest, Rgb565PacksAndClampsComponents) {
  EXPECT_EQ(Rgb565(0, 0, 0), 0);
  EXPECT_EQ(Rgb565(255, 255, 255), 0xFFFF);
  EXPECT_EQ(Rgb565(255, 0, 0), 0xF800);
  EXPECT_EQ(Rgb565(0, 255, 0), 0x07E0);
  EXPECT_EQ(Rgb565(0, 0, 255), 0x001F);
  // Out-of-range components are clamped, not masked: 510 counts as 255 and -3 as 0, which gives
  // pure red.
  EXPECT_EQ(Rgb565(510, -3, 0), 0xF800);
}

TEST(SurfaceTest, KeyedCopyLeavesTheTargetWhereTheSourceIsBlack) {
  Surface source = Numbered(4, 3);
  // One hole in a corner, one in the middle and one in the opposite corner, so that both ends of
  // the copied rows are covered.
  source.Pixel(0, 0) = 0;
  source.Pixel(2, 1) = 0;
  source.Pixel(3, 2) = 0;
  Surface target = Filled(6, 5, kBackground);
  // The last argument is the colour that is skipped. The source lands at (1, 1), which leaves a
  // rim of background all round to catch writes outside the rectangle.
  CopyKeyed(source, {0, 0, 4, 3}, target, 1, 1, 0);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x < 5 && y >= 1 && y < 4;
      const uint16_t want = inside && source.Pixel(x - 1, y - 1) != 0 ? source.Pixel(x - 1, y - 1) : kBackground;
      EXPECT_EQ(target.Pixel(x, y), want) << x << "," << y;
    }
  }
  // The opaque copy takes the black pixels too.
  Copy(source, {0, 0, 4, 3}, target, 1, 1);
  // These are the holes at source (0, 0) and (2, 1), shifted by the placement of (1, 1).
  EXPECT_EQ(target.Pixel(1, 1), 0);
  EXPECT_EQ(target.Pixel(3, 2), 0);
}

struct Placement {
  const char* name;
  // Right and bottom are exclusive; the rectangle may reach beyond the source.
  Rect from;
  // Where the top left corner of `from` lands, even if that corner itself is cut away.
  int x;
  int y;
};

class CopyClipTest : public ::testing::TestWithParam<Placement> {};

// Every target pixel shows the source pixel under it, if the placed rectangle
// covers it, and is untouched otherwise.
TEST_P(CopyClipTest, CopiesOnlyWhatLiesOnBothSurfaces) {
  const Placement p = GetParam();
  const Surface source = Numbered(5, 4);
  Surface target = Filled(10, 8, kBackground);
  Copy(source, p.from, target, p.x, p.y);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 10; ++x) {
      // Maps the target pixel back to the source. It needs 64 bits: in the int_limits case x = 0
      // gives 0 - 2147483647 - 2147483648, far below the range of an int.
      const int64_t sx = int64_t{x} - p.x + p.from.left;
      const int64_t sy = int64_t{y} - p.y + p.from.top;
      // Clips to the rectangle and to the 5 by 4 source at once. For source_rect_beyond_source,
      // source (0, 0) must appear at target (3, 2): cutting 2 columns and 1 row off the rectangle
      // moves the destination by as much.
      const bool covered = sx >= std::max(p.from.left, 0) && sx < std::min(p.from.right, 5) &&
                           sy >= std::max(p.from.top, 0) && sy < std::min(p.from.bottom, 4);
      EXPECT_EQ(target.Pixel(x, y), covered ? source.Pixel(static_cast<int>(sx), static_cast<int>(sy)) : kBackground)
          << p.name << " at " << x << "," << y;
    }
  }
}

// Several cases leave exactly one visible pixel: top_left shows source (4, 3) at target (0, 0),
// bottom_right shows source (0, 0) at target (9, 7). all_outside starts at column 10, the first
// one past the edge. The lambda turns each name into the test's name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Edges, CopyClipTest,
    ::testing::Values(Placement{"inside", {0, 0, 5, 4}, 2, 2}, Placement{"left", {0, 0, 5, 4}, -3, 2},
                      Placement{"right", {0, 0, 5, 4}, 7, 2}, Placement{"top", {0, 0, 5, 4}, 2, -2},
                      Placement{"bottom", {0, 0, 5, 4}, 2, 6}, Placement{"top_left", {0, 0, 5, 4}, -4, -3},
                      Placement{"bottom_right", {0, 0, 5, 4}, 9, 7}, Placement{"all_outside", {0, 0, 5, 4}, 10, 0},
                      Placement{"far_off", {0, 0, 5, 4}, -30000, 30000},
                      Placement{"int_limits", {-2147483647 - 1, 0, 2147483647, 4}, 2147483647, 0},
                      Placement{"source_rect_beyond_source", {-2, -1, 8, 6}, 1, 1},
                      Placement{"part_of_source", {1, 1, 3, 3}, 0, 0}),
    [](const auto& info) { return info.param.name; });

struct Strip {
  const char* name;
  // Target rows from top up to but not including bottom; both may lie off the surface.
  int top;
  int bottom;
};

class StretchedStripTest : public ::testing::TestWithParam<Strip> {};

// Source column 2 holds 63 different values, rows 0 to 62; row 63 must never show.
TEST_P(StretchedStripTest, SpreadsTheSourceRowsOverTheVisibleTargetRows) {
  const Strip s = GetParam();
  const Surface source = Numbered(4, 64);
  Surface target = Filled(3, 200, kBackground);
  // Takes source column 2, rows 0 up to but not including 63, into target column 1. Columns 0 and
  // 2 stay as neighbours that must not change.
  CopyStretchedStrip(source, 2, 0, 63, target, 1, s.top, s.bottom);
  const int height = s.bottom - s.top;
  // -1 until the first visible row was seen, since a strip that starts above the surface does not
  // begin with source row 0.
  int previous = -1;
  for (int t = 0; t < 200; ++t) {
    EXPECT_EQ(target.Pixel(0, t), kBackground);
    EXPECT_EQ(target.Pixel(2, t), kBackground);
    const uint16_t got = target.Pixel(1, t);
    if (t < s.top || t >= s.bottom) {
      EXPECT_EQ(got, kBackground) << s.name << " row " << t;
      continue;
    }
    // Inverts the formula of Numbered for column 2. The division drops a remainder, so the
    // comparison with the source pixel below is what proves that the value really came from that
    // column.
    const int row = (got - 0x100 - 2) / 16;
    ASSERT_EQ(got, source.Pixel(2, row)) << s.name << " row " << t;
    ASSERT_LE(row, 62);
    // Rows cut off above still count: with top -400 and height 1000, target row 0 shows 400 * 63 /
    // 1000 = 25.
    EXPECT_EQ(row, static_cast<int>((int64_t{t} - s.top) * 63 / height)) << s.name << " row " << t;
    if (previous >= 0) {
      EXPECT_GE(row, previous);
      // From 63 target rows up the strip only repeats rows, so neighbours differ by at most one.
      if (height >= 63) {
        EXPECT_LE(row - previous, 1) << "no source row skipped";
      }
    }
    previous = row;
  }
}

// With height 90 each target row advances 0.7 source rows, so target row 20 falls exactly on
// source row 7; a step rounded down would end just short of it and show row 6. With the huge strip
// the whole visible column shows row 31.
INSTANTIATE_TEST_SUITE_P(
    Heights, StretchedStripTest,
    ::testing::Values(Strip{"height_1", 5, 6}, Strip{"height_1_above", -1, 0}, Strip{"height_63", 0, 63},
                      Strip{"height_63_top_above", -10, 53},
                      Strip{"height_90_whole_rows_at_every_tenth", 10, 100}, Strip{"height_189", -50, 139}, Strip{"height_200_top_above", -50, 150},
                      Strip{"height_1000_top_above", -400, 600}, Strip{"huge", -32567, 32767},
                      Strip{"below", 250, 300}),
    [](const auto& info) { return info.param.name; });

TEST(SurfaceTest, StretchedStripShowsEverySourceRowOnceAtItsOwnHeight) {
  const Surface source = Numbered(4, 64);
  Surface target = Filled(1, 63, kBackground);
  CopyStretchedStrip(source, 3, 0, 63, target, 0, 0, 63);
  for (int t = 0; t < 63; ++t) EXPECT_EQ(target.Pixel(0, t), source.Pixel(3, t));
}

struct EmptyStrip {
  const char* name;
  // The source column, valid from 0 to 3 here; `column` is the target column, valid from 0 to 4.
  int u;
  int column;
  int top;
  int bottom;
};

class EmptyStripTest : public ::testing::TestWithParam<EmptyStrip> {};

TEST_P(EmptyStripTest, DrawsNothing) {
  const EmptyStrip s = GetParam();
  const Surface source = Numbered(4, 64);
  Surface target = Filled(5, 10, kBackground);
  CopyStretchedStrip(source, s.u, 0, 63, target, s.column, s.top, s.bottom);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(target.Pixel(x, y), kBackground) << s.name;
  }
}

// Each case spoils one thing and keeps the rest valid. The right-hand cases use the first column
// past the edge, 5 in the target and 4 in the source, where an off-by-one check would let the draw
// through.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyStripTest,
    ::testing::Values(EmptyStrip{"zero_height", 1, 2, 4, 4}, EmptyStrip{"upside_down", 1, 2, 6, 3},
                      EmptyStrip{"column_left", 1, -1, 0, 10}, EmptyStrip{"column_right", 1, 5, 0, 10},
                      EmptyStrip{"u_negative", -1, 2, 0, 10}, EmptyStrip{"u_beyond_source", 4, 2, 0, 10}),
    [](const auto& info) { return info.param.name; });

TEST(SurfaceTest, BoxOutlineIsTheBorderJustInsideTheRectangle) {
  Surface target = Filled(8, 7, kBackground);
  FillRect(target, {1, 1, 6, 5}, 0x0007);
  // Drawn after the fill, which covers the same rectangle and would paint over the border.
  OutlineRect(target, {1, 1, 6, 5}, 0x0009);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool in = x >= 1 && x < 6 && y >= 1 && y < 5;
      // Right and bottom are exclusive, so the border's far sides are column 5 and row 4, not 6
      // and 5.
      const bool border = in && (x == 1 || x == 5 || y == 1 || y == 4);
      EXPECT_EQ(target.Pixel(x, y), border ? 0x0009 : in ? 0x0007 : kBackground) << x << "," << y;
    }
  }
  // Cut to the surface.
  FillRect(target, {-5, -5, 100, 100}, 0x0003);
  EXPECT_EQ(target.Pixel(0, 0), 0x0003);
  EXPECT_EQ(target.Pixel(7, 6), 0x0003);
}

struct LineCase {
  const char* name;
  int x1, y1, x2, y2;
};

class LineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTest, DrawsFromTheStartUpToButNotIncludingTheEnd) {
  const LineCase l = GetParam();
  Surface target = Filled(12, 12, kBackground);
  DrawLine(target, l.x1, l.y1, l.x2, l.y2, 0x0005);
  int set = 0;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) set += target.Pixel(x, y) == 0x0005;
  }
  // One pixel per step along the longer axis: steep goes 3 across and 10 down, so it sets 10
  // pixels. A point has no steps and draws nothing.
  const int steps = std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1));
  EXPECT_EQ(set, steps) << l.name;
  if (steps > 0) {
    EXPECT_EQ(target.Pixel(l.x1, l.y1), 0x0005) << l.name;
  }
  // The end is left out, so this also holds for the point, whose start is its end. Table entries
  // must keep both ends on the surface, as they are read here.
  EXPECT_EQ(target.Pixel(l.x2, l.y2), kBackground) << l.name;
}

INSTANTIATE_TEST_SUITE_P(
    Directions, LineTest,
    ::testing::Values(LineCase{"single_pixel", 3, 4, 4, 4}, LineCase{"point", 3, 4, 3, 4},
                      LineCase{"right", 1, 2, 9, 2}, LineCase{"left", 9, 2, 1, 2}, LineCase{"down", 5, 1, 5, 10},
                      LineCase{"up", 5, 10, 5, 1}, LineCase{"diagonal", 1, 1, 9, 9}, LineCase{"steep", 2, 1, 5, 11},
                      LineCase{"shallow_back", 11, 7, 0, 3}),
    [](const auto& info) { return info.param.name; });

// Exact halves of the minor coordinate: towards the start point where the
// step is truncated, up where it is exact (the slope's denominator a power
// of two).
struct HalfCase {
  const char* name;
  int x1, y1, x2, y2;
  int major;  // the row of a steep line, the column of a shallow one
  int minor;  // where the line's pixel on it is
};

class LineHalfTest : public ::testing::TestWithParam<HalfCase> {};

TEST_P(LineHalfTest, PutsTheHalfWhereTheFixedPointStepTakesIt) {
  const HalfCase c = GetParam();
  Surface target = Filled(16, 16, kBackground);
  DrawLine(target, c.x1, c.y1, c.x2, c.y2, 0x0005);
  const bool steep = std::abs(c.y2 - c.y1) > std::abs(c.x2 - c.x1);
  std::vector<int> found;
  for (int m = 0; m < 16; ++m) {
    // Collects all hits across the line on the one row or column, so a doubled or missing pixel
    // fails as well as a misplaced one.
    if ((steep ? target.Pixel(m, c.major) : target.Pixel(c.major, m)) == 0x0005) found.push_back(m);
  }
  EXPECT_EQ(found, std::vector<int>{c.minor});
}

// Example: from (0, 0) to (1, 6), row 3 lies at x = 0.5. The step 1/6 is truncated, so the sum
// stays under the half and the pixel is at 0; drawn from (1, 6) back, it stays at 1. With a slope
// of 3/8, row 4 lies at exactly 1.5 and gives 2 both ways.
INSTANTIATE_TEST_SUITE_P(
    ExactHalves, LineHalfTest,
    ::testing::Values(
        // Steep lines (one pixel a row), each drawn both ways.
        HalfCase{"steep_sixth_growing", 0, 0, 1, 6, 3, 0}, HalfCase{"steep_sixth_falling", 1, 6, 0, 0, 3, 1},
        HalfCase{"steep_three_tenths_growing", 0, 0, 3, 10, 5, 1},
        HalfCase{"steep_three_tenths_falling", 3, 10, 0, 0, 5, 2},
        HalfCase{"steep_half_growing", 0, 0, 1, 2, 1, 1}, HalfCase{"steep_half_falling", 1, 2, 0, 0, 1, 1},
        HalfCase{"steep_three_eighths_growing", 0, 0, 3, 8, 4, 2},
        HalfCase{"steep_three_eighths_falling", 3, 8, 0, 0, 4, 2},
        // Shallow lines (one pixel a column), running right and left.
        HalfCase{"shallow_sixth_growing", 0, 0, 6, 1, 3, 0}, HalfCase{"shallow_sixth_falling", 6, 1, 0, 0, 3, 1},
        HalfCase{"shallow_sixth_leftwards_growing", 6, 0, 0, 1, 3, 0},
        HalfCase{"shallow_sixth_rightwards_falling", 0, 1, 6, 0, 3, 1},
        HalfCase{"shallow_three_tenths_growing", 2, 1, 12, 4, 7, 2},
        HalfCase{"shallow_three_tenths_falling", 12, 4, 2, 1, 7, 3},
        HalfCase{"shallow_quarter_growing", 0, 0, 4, 1, 2, 1}, HalfCase{"shallow_quarter_falling", 4, 1, 0, 0, 2, 1},
        // Lines that leave the surface sideways take the cut path; the same rule.
        HalfCase{"cut_steep_sixth_growing", -1, 0, 1, 12, 9, 0},
        HalfCase{"cut_steep_sixth_falling", 1, 12, -1, 0, 9, 1}),
    [](const auto& info) { return info.param.name; });

TEST(SurfaceTest, LinesLeavingTheSurfaceAreCut) {
  Surface target = Filled(10, 10, kBackground);
  DrawLine(target, -5, 5, 20, 5, 0x0005);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(target.Pixel(x, 5), 0x0005);
  DrawLine(target, -30000, -30000, -29000, 30000, 0x0006);  // wholly outside
  // The line passes row 4 at about x = -29500; clamped to the edge instead of dropped, it would
  // mark column 0. Row 5 is no use here, as the first line has filled it.
  for (int x = 0; x < 10; ++x) EXPECT_EQ(target.Pixel(x, 4), kBackground);
}

TEST(SurfaceTest, NearestScalingRepeatsAndDropsPixels) {
  const Surface source = Numbered(2, 2);
  const Surface up = ScaledNearest(source, 4, 6);
  for (int y = 0; y < 6; ++y) {
    // Each source pixel becomes a block 2 wide and 3 high.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(up.Pixel(x, y), source.Pixel(x / 2, y / 3));
  }
  const Surface big = Numbered(8, 4);
  const Surface down = ScaledNearest(big, 4, 2);
  // Halving keeps the top left pixel of each 2 by 2 block and mixes no colours.
  EXPECT_EQ(down.Pixel(1, 1), big.Pixel(2, 2));
  EXPECT_EQ(down.Pixel(3, 0), big.Pixel(6, 0));
}

TEST(SurfaceTest, TextIsDrawnInItsLineFromTheTopLeftCorner) {
  Surface target = Filled(200, 40, kBackground);
  const int end = DrawText(target, 10, 12, "Beobachter X:128", 0x07E0);
  // The return value is the x just past the text, so a caller can go on drawing from there.
  EXPECT_EQ(end, 10 + TextWidth("Beobachter X:128"));
  int set = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 200; ++x) {
      const uint16_t p = target.Pixel(x, y);
      if (p == kBackground) continue;
      // Glyph pixels carry exactly the given colour, with no blended edges.
      EXPECT_EQ(p, 0x07E0);
      EXPECT_TRUE(x >= 10 && x < end && y >= 12 && y < 12 + kTextLineHeight) << x << "," << y;
      ++set;
    }
  }
  // Without this, drawing nothing at all would pass the loop above.
  EXPECT_GT(set, 100);
  // Proportional: an "i" is narrower than an "M", and a blank draws nothing.
  EXPECT_LT(TextWidth("i"), TextWidth("M"));
  EXPECT_EQ(TextWidth(" "), 4);
}

}  // namespace
}  // namespace platform::forms
