/*
 * Drives Runtime's drawing, text and mode calls against a Machine built on a TestHost and checks
 * them by reading the video bytes back. Each test gets its own RuntimeTest fixture, already in
 * graphics mode on a clear screen, so tests share no state. Graphics checks mostly turn the screen
 * into a set of non-zero pixels and compare it with a hand-written set, a formula or the slow
 * ReferenceLine walk. Text checks match cells against the font table and follow the cursor. Tests
 * that loop over cases reset the mode or clear the screen first, since pixels left from one case
 * would count in the next.
 */
#include "platform/runtime/runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine/errors.h"
#include "platform/machine/test_host.h"
#include "platform/runtime/face.h"
#include "platform/runtime/font.h"

namespace platform {
namespace {

using Point = std::pair<int, int>;  // x, y
using PointSet = std::set<Point>;

// The members are built before the constructor body runs, so rt is ready when the body switches
// the mode. Derived fixtures can draw at once in their own constructors.
class RuntimeTest : public ::testing::Test {
 protected:
  RuntimeTest() { rt.SetGraphicsMode(); }

  // Rows lie one after another without gaps: (319, 199) is byte 199 * 320 + 319 = 63999, the last
  // of the picture. There is no range check, so callers must keep to 0..319 x 0..199.
  uint8_t At(int x, int y) const { return machine.video().bytes[y * kScreenWidth + x]; }

  // Every pixel that is not colour 0.
  PointSet Drawn() const {
    // A set makes the comparison independent of drawing order and of pixels drawn twice. It holds
    // no colours, and a pixel drawn in colour 0 does not show, so tests draw in other colours and
    // check the value through At where it matters.
    PointSet points;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (At(x, y) != 0) points.insert({x, y});
      }
    }
    return points;
  }

  // The segment's bytes after the 64000 of the picture.
  bool PastThePictureUntouched() const {
    // Drawn looks at the picture alone, so a write that runs below row 199 shows up only here. The
    // check counts on these bytes being zero before the drawing starts.
    for (std::size_t i = kPictureBytes; i < kSegmentBytes; ++i) {
      if (machine.video().bytes[i] != 0) return false;
    }
    return true;
  }

  // The text shown in a row of cells, read back through the font: ' ' for a
  // blank cell, '\0' for a cell that is no glyph in colour 15 on colour 0.
  std::string TextAt(int row, int column, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) text += CellCode(row, column + i);
    return text;
  }

  // Compares the cell's 64 pixels with one glyph after another and returns the first code that
  // fits exactly. If two codes share a bitmap, the earlier one in CodesBlankFirst is reported. One
  // stray pixel in the cell is enough for no match.
  char CellCode(int row, int column) const {
    // Cells count from 1 and pixels from 0: row 2, column 3 starts at pixel (16, 8).
    const int left = (column - 1) * 8;
    const int top = (row - 1) * 8;
    for (int code : CodesBlankFirst()) {
      bool same = true;
      for (int r = 0; r < 8 && same; ++r) {
        for (int i = 0; i < 8 && same; ++i) {
          // The top bit of a glyph row is its leftmost pixel, so i = 0 tests 0x80 and i = 7 tests
          // 0x01.
          const bool set = kFont8x8[code][r] & (0x80 >> i);
          same = At(left + i, top + r) == (set ? 15 : 0);
        }
      }
      if (same) return static_cast<char>(code);
    }
    return '\0';
  }

  // The space goes first because any other code with an empty bitmap would fit a blank cell just
  // as well, and a lower one would be found before 32. The tests rely on blank cells reading as '
  // '.
  static std::vector<int> CodesBlankFirst() {
    std::vector<int> codes{' '};
    for (int code = 0; code < 256; ++code) {
      if (code != ' ') codes.push_back(code);
    }
    return codes;
  }

  // The order of these three matters: machine is built from host and rt keeps a reference to
  // machine, so each must exist before the next and outlive it.
  TestHost host;
  Machine machine{host};
  Runtime rt{machine};
};

// --- Lines -----------------------------------------------------------------------

// The pixels of the whole walk, on the screen or not, kept where they are
// visible: a plain error-term walk over every step, for comparison.
PointSet ReferenceLine(long x1, long y1, long x2, long y2) {
  // The walk takes one step per pixel along the longer axis, a, and moves b by at most one each
  // time. Equal lengths count as x-major, which makes no difference on a diagonal.
  const bool x_major = std::labs(x2 - x1) >= std::labs(y2 - y1);
  long a0 = x_major ? x1 : y1, b0 = x_major ? y1 : x1;
  long a1 = x_major ? x2 : y2, b1 = x_major ? y2 : x2;
  // Walking always towards larger a makes both directions of a line give the same pixels. Without
  // the swap, exact half-way steps would fall differently for the reversed line. b must be swapped
  // along with a to keep the end points together.
  if (a1 < a0) {
    std::swap(a0, a1);
    std::swap(b0, b1);
  }
  const long n = a1 - a0, dm = std::labs(b1 - b0), sign = b1 >= b0 ? 1 : -1;
  PointSet points;
  // Starting at n, half of the 2 n threshold, rounds b to the nearest pixel, with halves going in
  // the direction of sign. For (0,0)-(3,1), n = 3 and dm = 1: error is 3, 5, then 7 >= 6, so b
  // steps after x = 1 and the pixels are (0,0), (1,0), (2,1), (3,1).
  long b = b0, error = n;  // 2 k dm + n - 2 n (b - b0) sign
  for (long a = a0; a <= a1; ++a) {
    const long x = x_major ? a : b, y = x_major ? b : a;
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) points.insert({x, y});
    error += 2 * dm;
    // One subtraction is enough: dm <= n, so an error below 2 n stays below 4 n after the
    // addition. The n > 0 part keeps a single point, where 0 >= 0 holds, from stepping.
    if (error >= 2 * n && n > 0) {
      error -= 2 * n;
      b += sign;
    }
  }
  return points;
}

// The end points as passed to Line and the complete set of pixels expected, so extra pixels fail
// as well as missing ones.
struct LineCase {
  float x1, y1, x2, y2;
  PointSet pixels;
};

// Rounding comes before clipping and drawing: 2.5 becomes 2 and 3.5 becomes 4, giving three
// pixels, while 319.5 becomes 320 and leaves nothing on the screen.
TEST_F(RuntimeTest, LineDrawsBothRoundedEndPoints) {
  const LineCase cases[] = {
      {10, 5, 10, 5, {{10, 5}}},
      {2.5f, 0, 3.5f, 0, {{2, 0}, {3, 0}, {4, 0}}},        // halves to even
      {4.5f, 1.5f, 1.5f, 1.5f, {{2, 2}, {3, 2}, {4, 2}}},  // either order
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {3, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {5, 5, 5, 8, {{5, 5}, {5, 6}, {5, 7}, {5, 8}}},
      {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
      {6, 12, 11, 12, {{6, 12}, {7, 12}, {8, 12}, {9, 12}, {10, 12}, {11, 12}}},
      {-0.5f, 0.49f, 0.5f, -0.5f, {{0, 0}}},
      {317, 199, 320, 199, {{317, 199}, {318, 199}, {319, 199}}},
      {319.5f, 10, 330, 10, {}},
  };
  for (const LineCase& c : cases) {
    rt.SetGraphicsMode();
    rt.Line(c.x1, c.y1, c.x2, c.y2, 9);
    EXPECT_EQ(Drawn(), c.pixels) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}

// The visible part must be the same pixels the full walk would give, not those of a new line
// between the clipped ends, whose slope would differ slightly. The end points stay below 2^24, so
// they turn into float without loss and both sides work on the same line.
TEST_F(RuntimeTest, LineAcrossTheScreenFromFarOutsideKeepsTheWalkPixels) {
  const long cases[][4] = {
      {-1000, -700, 1500, 900},
      {-100000, 50, 100000, 150},
      {160, -1000000, 161, 1000000},
      {-300000, 200000, 200000, -300000},
      {-7, 3, 400, 211},
      {319, 199, 500000, 300000},
      {-50, 250, 250, -50},
      {1000003, -999999, -999998, 1000001},
      {-2, -1, 321, 200},
      {-600000, 100, 600000, 101},
      // short lines leaving or entering the screen where the walk steps exactly half-way
      {318, 0, 320, 4},
      {1, 0, -1, 4},
      {0, 198, 4, 200},
      {0, 1, 4, -1},
      {-1, 10, 1, 14},
      {320, 10, 318, 14},
      {10, -1, 14, 1},
      {10, 200, 14, 198},
  };
  // The reference is computed from the forward order in both rounds, so the reversed call must
  // give the very same set. In the half-way case (318,0)-(320,4) that is (318,0), (319,1) and
  // (319,2); the remaining steps are at x = 320.
  for (const auto& c : cases) {
    for (bool reversed : {false, true}) {
      rt.SetGraphicsMode();
      if (reversed) {
        rt.Line(c[2], c[3], c[0], c[1], 7);
      } else {
        rt.Line(c[0], c[1], c[2], c[3], 7);
      }
      EXPECT_EQ(Drawn(), ReferenceLine(c[0], c[1], c[2], c[3]))
          << c[0] << "," << c[1] << " - " << c[2] << "," << c[3] << (reversed ? " reversed" : "");
      EXPECT_TRUE(PastThePictureUntouched()) << c[0] << "," << c[1] << " - " << c[2] << "," << c[3];
    }
  }
}

// Covers ends far beyond the integer types' range, infinities and NaN. Lines that cross the screen
// must still show the right pixels, and the others must draw nothing.
TEST_F(RuntimeTest, LineWithHugeOrNonFiniteEndsIsSafe) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  rt.Line(-1e30f, -1e30f, 1e30f, 1e30f, 3);  // the main diagonal, 200 pixels
  PointSet diagonal;
  for (int i = 0; i < kScreenHeight; ++i) diagonal.insert({i, i});
  EXPECT_EQ(Drawn(), diagonal);

  rt.SetGraphicsMode();
  rt.Line(-inf, 100, inf, 100, 3);
  PointSet row;
  for (int x = 0; x < kScreenWidth; ++x) row.insert({x, 100});
  EXPECT_EQ(Drawn(), row);

  rt.SetGraphicsMode();
  // Both ends are exact in float. The run is 1e9 long and rises by 1, so the half-way point falls
  // exactly on x = 0; halves go in the line's direction, which puts x = 0 itself on row 101
  // already.
  rt.Line(-5e8f, 100, 5e8f, 101, 3);  // the step to row 101 comes at x = 0
  row.clear();
  for (int x = 0; x < kScreenWidth; ++x) row.insert({x, 101});
  EXPECT_EQ(Drawn(), row);

  rt.SetGraphicsMode();
  // A NaN in any coordinate suppresses the whole line, even with the other end on the screen. The
  // three lines after these two have ordinary finite ends but stay beside the screen over their
  // whole length.
  rt.Line(nan, 5, 10, 5, 3);
  rt.Line(5, 5, 5, nan, 3);
  rt.Line(3e38f, -3e38f, 3e38f, 3e38f, 3);
  rt.Line(-3e38f, 5, -2e38f, 5, 3);
  rt.Line(1e9f, 1e9f, 2e9f, -1e9f, 3);
  EXPECT_EQ(Drawn(), PointSet{});
}

// --- Pixels and boxes ----------------------------------------------------------

TEST_F(RuntimeTest, PixelClipsAndTakesTheColourLowByte) {
  // (320, 0) would be byte 320, the same as (0, 1), so a missing column check would show as a
  // pixel on the next row.
  rt.Pixel(-1, 0, 5);
  rt.Pixel(0, -1, 5);
  rt.Pixel(320, 0, 5);
  rt.Pixel(0, 200, 5);
  rt.Pixel(-32768, 32767, 5);
  EXPECT_EQ(Drawn(), PointSet{});
  // 0x1FF keeps 0xFF, and -2 keeps 0xFE, its low byte in two's complement.
  rt.Pixel(319, 199, 0x1FF);
  rt.Pixel(0, 0, -2);
  rt.Pixel(160, 100, 4);
  EXPECT_EQ(At(319, 199), 0xFF);
  EXPECT_EQ(At(0, 0), 0xFE);
  EXPECT_EQ(At(160, 100), 4);
}

// The corners as passed to Box, followed by the rectangle that should remain after rounding,
// ordering and clipping.
struct BoxCase {
  float x1, y1, x2, y2;
  int left, top, right, bottom;  // the filled rectangle; left > right: none
};

// Corners round half to even as in Line: 2.5, 3.5, 4.5, 4.5 become 2, 4, 4, 4, a single row of
// three pixels. Boxes wholly outside expect left 1 and right 0, which makes the loops below add
// nothing.
TEST_F(RuntimeTest, BoxFillsBothCornersInEitherOrderClipped) {
  const BoxCase cases[] = {
      {5, 8, 10, 20, 5, 8, 10, 20},
      {10, 20, 5, 8, 5, 8, 10, 20},
      {10, 8, 5, 20, 5, 8, 10, 20},
      {7, 7, 7, 7, 7, 7, 7, 7},
      {-5, -5, 3, 2, 0, 0, 3, 2},
      {300, 190, 400, 250, 300, 190, 319, 199},
      {-1e20f, -1e20f, 1e20f, 1e20f, 0, 0, 319, 199},
      {2.5f, 3.5f, 4.5f, 4.5f, 2, 4, 4, 4},
      {-10, -10, -1, -1, 1, 0, 0, 0},
      {320, 0, 400, 199, 1, 0, 0, 0},
      {240, 192, 256, 208, 240, 192, 256, 199},
  };
  for (const BoxCase& c : cases) {
    rt.SetGraphicsMode();
    rt.Box(c.x1, c.y1, c.x2, c.y2, 0x10B);
    PointSet expected;
    for (int y = c.top; y <= c.bottom; ++y) {
      for (int x = c.left; x <= c.right; ++x) expected.insert({x, y});
    }
    EXPECT_EQ(Drawn(), expected) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    // An empty rectangle has no corner to look at. For the others the colour 0x10B must arrive as
    // its low byte.
    if (!expected.empty()) {
      EXPECT_EQ(At(c.left, c.top), 0x0B);
    }
  }
}

// --- Circles ---------------------------------------------------------------------

TEST_F(RuntimeTest, CircleIsAClosedRingAroundItsCentre) {
  // 99 is the largest radius that fits whole around row 100, reaching from row 1 to row 199, so
  // clipping never disturbs the ring.
  for (int16_t r = 1; r <= 99; ++r) {
    rt.SetGraphicsMode();
    rt.Circle(160, 100, r, 3);
    const PointSet ring = Drawn();
    // Towards the top and bottom each column holds the row nearest to the
    // true circle; the sides are the same turned by a quarter.
    for (int dx = 0; dx <= std::lround(std::sqrt(r * r - dx * dx)); ++dx) {
      // The loop's bound ends the octant where dx passes the rounded height. For r = 10, dx = 7
      // gives sqrt(51), rounded to 7, so (167, 93) is required; dx = 8 gives 6 and stops.
      ASSERT_TRUE(ring.count({160 + dx, 100 - std::lround(std::sqrt(r * r - dx * dx))}))
          << r << " " << dx;
    }
    // The reverse check: no drawn pixel may lie off the computed circle. Only the top and bottom
    // octants are measured, and the mirror test below carries the result over to the sides.
    for (const auto& [x, y] : ring) {
      const int dx = x - 160, dy = y - 100;
      if (std::abs(dx) <= std::abs(dy)) {
        ASSERT_EQ(std::abs(dy), std::lround(std::sqrt(r * r - dx * dx)))
            << "radius " << r << " at " << dx << "," << dy;
      }
      // The ring is the same in all eight octants.
      for (const auto& [mx, my] : {Point{-dx, dy}, Point{dx, -dy}, Point{dy, dx}}) {
        ASSERT_TRUE(ring.count({160 + mx, 100 + my})) << "radius " << r;
      }
    }
    // A four-neighbour fill from the centre stays inside the ring.
    rt.FloodFill(160, 100, 7, 3);
    // The fill stops only at colour 3, so a gap between side-by-side ring pixels would let it run
    // out and colour pixels at distance r or more.
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (At(x, y) == 7) {
          ASSERT_LT(std::hypot(x - 160, y - 100), r) << "radius " << r;
        }
      }
    }
    EXPECT_EQ(At(160, 100), 7) << "radius " << r;
    EXPECT_EQ(At(0, 0), 0) << "radius " << r;
  }
}

// The extra parentheses around the expected set keep the macro from splitting its argument at the
// comma inside the braces.
TEST_F(RuntimeTest, CircleOfRadiusZeroIsItsCentreAndNegativeDrawsNothing) {
  rt.Circle(20, 30, 0, 5);
  EXPECT_EQ(Drawn(), (PointSet{{20, 30}}));
  rt.SetGraphicsMode();
  rt.Circle(20, 30, -4, 5);
  EXPECT_EQ(Drawn(), PointSet{});
}

// The expected quarter comes from a circle drawn whole at (100, 100): its lower right part, moved
// by -100 both ways, is what stays visible with the centre at (0, 0).
TEST_F(RuntimeTest, CircleIsClippedPixelByPixel) {
  PointSet expected;
  rt.Circle(100, 100, 10, 5);
  for (const auto& [x, y] : Drawn()) {
    if (x >= 100 && y >= 100) expected.insert({x - 100, y - 100});
  }
  rt.SetGraphicsMode();
  rt.Circle(0, 0, 10, 5);
  EXPECT_EQ(Drawn(), expected);

  rt.SetGraphicsMode();
  // Extreme centres and radii: the points reach from -65535 to 65534, beyond int16_t. The first
  // circle ends at -1, just short of the screen, and the second touches column 0 and row 0 only
  // far outside the picture.
  rt.Circle(-32768, -32768, 32767, 5);
  rt.Circle(32767, 32767, 32767, 5);
  rt.Circle(-1000, 100, 500, 5);
  EXPECT_EQ(Drawn(), PointSet{});
}

// --- Flood fill ------------------------------------------------------------------

class RuntimeFloodFillTest : public RuntimeTest {
 protected:
  // A square outline of colour 5 from (10, 10) to (20, 20).
  RuntimeFloodFillTest() {
    // The base fixture has already cleared the screen. Neighbouring lines share their corner
    // pixels, so the outline is closed and a fill started inside cannot leak.
    rt.Line(10, 10, 20, 10, 5);
    rt.Line(20, 10, 20, 20, 5);
    rt.Line(20, 20, 10, 20, 5);
    rt.Line(10, 20, 10, 10, 5);
  }

  // Strict comparisons leave out the outline: x and y run from 11 to 19, 81 pixels in all.
  bool Inside(int x, int y) const { return x > 10 && x < 20 && y > 10 && y < 20; }
  bool OnOutline(int x, int y) const {
    return (x >= 10 && x <= 20 && (y == 10 || y == 20)) ||
           (y >= 10 && y <= 20 && (x == 10 || x == 20));
  }
};

// Only the border colour stops the fill, so the pixel of colour 200 at (12, 12) is overwritten.
// The outline itself must keep colour 5.
TEST_F(RuntimeFloodFillTest, FillsTheRegionUpToItsBorder) {
  rt.Pixel(12, 12, 200);  // other colours inside are filled over
  rt.Pixel(30, 30, 200);  // outside stays
  rt.FloodFill(15, 15, 9, 5);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int expected = Inside(x, y) ? 9 : OnOutline(x, y) ? 5 : (x == 30 && y == 30) ? 200 : 0;
      ASSERT_EQ(At(x, y), expected) << x << "," << y;
    }
  }
}

// The fill colour 5 is also the outline's colour, so the outline acts as the border and the whole
// square ends up in colour 5.
TEST_F(RuntimeFloodFillTest, BorderMinusOneIsTheFillColour) {
  rt.FloodFill(15, 15, 5);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      ASSERT_EQ(At(x, y), Inside(x, y) || OnOutline(x, y) ? 5 : 0) << x << "," << y;
    }
  }
}

// A fill that took pixels of colour 9 as already done would stop at the wall and leave columns 16
// to 19 at 0. Only the border colour may stop it.
TEST_F(RuntimeFloodFillTest, PassesThroughPixelsOfTheFillColour) {
  rt.Line(15, 11, 15, 19, 9);  // a wall of the fill colour splits the inside
  rt.FloodFill(12, 15, 9, 5);
  for (int y = 11; y < 20; ++y) {
    for (int x = 11; x < 20; ++x) ASSERT_EQ(At(x, y), 9) << x << "," << y;
  }
  EXPECT_EQ(At(5, 5), 0);
}

// Drawn compares positions only, so a recoloured outline would pass unnoticed; the last check
// makes sure the start pixel kept its colour.
TEST_F(RuntimeFloodFillTest, StartOnTheBorderOrOffScreenChangesNothing) {
  const PointSet before = Drawn();
  rt.FloodFill(10, 15, 9, 5);
  rt.FloodFill(-1, 15, 9, 5);
  rt.FloodFill(15, 200, 9, 5);
  rt.FloodFill(320, 0, 9, 5);
  EXPECT_EQ(Drawn(), before);
  EXPECT_EQ(At(10, 15), 5);
}

// With a border of -1 the fill stops only at colour 1, so the face's rings in other colours do not
// hold it back and it passes through them to their insides.
TEST_F(RuntimeTest, FillFromTheCornerCoversTheWholeScreen) {
  DrawFace(rt);
  rt.FloodFill(0, 0, 1, -1);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(At(x, y), 1) << x << "," << y;
  }
}

// --- Text ------------------------------------------------------------------------

TEST_F(RuntimeTest, TextContinuesOnTheNextRowPastColumn40) {
  const std::string forty(40, 'A');
  rt.Print(forty + "BC", LineEnd::kNo);
  EXPECT_EQ(TextAt(1, 1, 40), forty);
  EXPECT_EQ(TextAt(2, 1, 3), "BC ");
  EXPECT_EQ(rt.cursor_row(), 2);
  EXPECT_EQ(rt.cursor_column(), 3);

  // Exactly a full row and a line end: the next row, not one further.
  rt.MoveCursor(5, 1);
  // The wrap past column 40 waits for the next character. If it came right after the 40th, the
  // line end would add a second one and the cursor would land on row 7.
  rt.Print(forty);
  EXPECT_EQ(rt.cursor_row(), 6);
  EXPECT_EQ(rt.cursor_column(), 1);
  rt.Print("x", LineEnd::kNo);
  EXPECT_EQ(TextAt(6, 1, 2), "x ");
}

// X, Y and Z fill columns 38 to 40, and W forces the scroll. The picture moves with the text: the
// pixel at row 10 goes to row 2, and the one at row 3 leaves at the top.
TEST_F(RuntimeTest, TextScrollsUpAtTheBottom) {
  rt.Pixel(5, 10, 77);
  rt.Pixel(5, 3, 78);
  rt.MoveCursor(25, 38);
  rt.Print("XYZW", LineEnd::kNo);  // W goes past row 25
  EXPECT_EQ(TextAt(24, 38, 3), "XYZ");
  EXPECT_EQ(TextAt(25, 1, 2), "W ");
  EXPECT_EQ(At(5, 2), 77);  // moved up by 8 pixel rows
  EXPECT_EQ(At(5, 3), 0);
  EXPECT_EQ(rt.cursor_row(), 25);
  EXPECT_EQ(rt.cursor_column(), 2);

  rt.Print("", LineEnd::kYes);  // a line end on the last row scrolls too
  EXPECT_EQ(TextAt(23, 38, 3), "XYZ");
  EXPECT_EQ(TextAt(24, 1, 1), "W");
  // Row 25 covers pixel rows 192 to 199, which a scroll has to clear.
  for (int y = 192; y < 200; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(At(x, y), 0);
  }
  EXPECT_EQ(rt.cursor_row(), 25);
  EXPECT_EQ(rt.cursor_column(), 1);
}

// Unset glyph bits must overwrite the colour 7 beneath with 0, while the pixels just left, right,
// above and below the cell keep it. Cell (2, 3) covers x 16..23 and y 8..15.
TEST_F(RuntimeTest, GlyphsTakeTheirWholeCell) {
  rt.Box(0, 0, 319, 199, 7);
  rt.MoveCursor(2, 3);
  rt.Print("\x81", LineEnd::kNo);
  for (int r = 0; r < 8; ++r) {
    for (int i = 0; i < 8; ++i) {
      const bool set = kFont8x8[0x81][r] & (0x80 >> i);
      ASSERT_EQ(At(16 + i, 8 + r), set ? 15 : 0) << i << "," << r;
    }
  }
  EXPECT_EQ(At(15, 8), 7);
  EXPECT_EQ(At(24, 8), 7);
  EXPECT_EQ(At(16, 7), 7);
  EXPECT_EQ(At(16, 16), 7);
  // The u with diaeresis: its dots stand over the letter where a plain u is blank.
  EXPECT_EQ(kFont8x8['u'][1], 0);
  EXPECT_NE(kFont8x8[0x81][1], 0);
  EXPECT_EQ(kFont8x8[0x81][3], kFont8x8['u'][3]);
}

TEST_F(RuntimeTest, TheGermanTextsAreDrawnFromTheFont) {
  // The literal is split after \x81 because a hex escape takes in every hex digit that follows,
  // and the c of "cken" is one.
  rt.Print(
      "Bitte taste dr\x81"
      "cken");
  EXPECT_EQ(TextAt(1, 1, 20),
            "Bitte taste dr\x81"
            "cken ");
  rt.Print("\x84\x8E\x94\x99\x9A\xE1", LineEnd::kNo);
  EXPECT_EQ(TextAt(2, 1, 6), "\x84\x8E\x94\x99\x9A\xE1");
  // Looks at the table itself and takes in characters this test never prints, such as the digit
  // and the punctuation.
  for (int code : {0x81, 0x84, 0x8E, 0x94, 0x99, 0x9A, 0xE1, int{'A'}, int{'z'}, int{'0'}, int{'('},
                   int{','}}) {
    bool blank = true;
    for (uint8_t row : kFont8x8[code]) blank = blank && row == 0;
    EXPECT_FALSE(blank) << code;
  }
}

// Row and column are clamped separately: (-5, 3) becomes (1, 3), so a bad row does not disturb a
// good column.
TEST_F(RuntimeTest, MoveCursorIsClampedToTheScreen) {
  const int cases[][4] = {
      {1, 1, 1, 1},     {25, 40, 25, 40}, {0, 0, 1, 1},
      {30, 50, 25, 40}, {-5, 3, 1, 3},    {12, 41, 12, 40},
  };
  for (const auto& c : cases) {
    rt.MoveCursor(c[0], c[1]);
    EXPECT_EQ(rt.cursor_row(), c[2]) << c[0] << "," << c[1];
    EXPECT_EQ(rt.cursor_column(), c[3]) << c[0] << "," << c[1];
  }
}

// -32768 matters because its magnitude does not fit in int16_t. One cell more than the text is
// read, to see that nothing follows the trailing blank.
TEST_F(RuntimeTest, PrintNumberHasASignPlaceAndATrailingBlank) {
  const std::pair<int16_t, std::string> cases[] = {
      {4, " 4 "}, {-4, "-4 "}, {0, " 0 "}, {32767, " 32767 "}, {-32768, "-32768 "}, {255, " 255 "},
  };
  for (const auto& [value, text] : cases) {
    rt.ClearScreen();
    rt.PrintNumber(value, LineEnd::kNo);
    EXPECT_EQ(TextAt(1, 1, static_cast<int>(text.size()) + 1), text + " ") << value;
    EXPECT_EQ(rt.cursor_column(), static_cast<int>(text.size()) + 1) << value;
  }
}

// The sentence has 54 characters: 40 fill row 1 exactly and 14 go to row 2. The number adds " 4 ",
// so its leading blank follows the sentence's own, and the line end moves on to row 3.
TEST_F(RuntimeTest, TheProbeSentenceWrapsAndEndsInTheNumber) {
  const std::string sentence = "Der Pixel an der Position (160,100) hat den Farbindex ";
  rt.Print(sentence, LineEnd::kNo);
  rt.PrintNumber(4);
  EXPECT_EQ(TextAt(1, 1, 40), sentence.substr(0, 40));
  EXPECT_EQ(TextAt(2, 1, 18), "den Farbindex  4  ");
  EXPECT_EQ(rt.cursor_row(), 3);
  EXPECT_EQ(rt.cursor_column(), 1);
}

// --- Modes, clearing, end ------------------------------------------------------

TEST_F(RuntimeTest, ModesAndClearingPutTheCursorHome) {
  // The cursor is moved away before each call, since one already at home would prove nothing.
  rt.Box(0, 0, 319, 199, 9);
  rt.MoveCursor(7, 9);
  rt.ClearScreen();
  EXPECT_EQ(Drawn(), PointSet{});
  EXPECT_EQ(rt.cursor_row(), 1);
  EXPECT_EQ(rt.cursor_column(), 1);

  rt.Pixel(3, 3, 9);
  rt.MoveCursor(7, 9);
  rt.SetTextMode();
  EXPECT_FALSE(machine.InGraphicsMode());
  EXPECT_EQ(rt.cursor_row(), 1);
  EXPECT_EQ(rt.cursor_column(), 1);

  rt.MoveCursor(7, 9);
  rt.SetGraphicsMode();
  EXPECT_TRUE(machine.InGraphicsMode());
  EXPECT_EQ(Drawn(), PointSet{});
  EXPECT_EQ(rt.cursor_row(), 1);
  EXPECT_EQ(rt.cursor_column(), 1);
}

// End does not return to its caller; control leaves by this exception.
TEST_F(RuntimeTest, EndThrowsProgramEnded) { EXPECT_THROW(rt.End(), ProgramEnded); }

// --- The face ----------------------------------------------------------------------

TEST_F(RuntimeTest, FaceStaysInItsSquareAndEachFillInsideItsBorder) {
  // The face fills a 17 x 17 square with its centre at (8, 8). The loop checks areas by their
  // distance from the centre and from the nearer eye, leaving out the bands where rounding
  // decides, and single pixels are checked after it.
  DrawFace(rt);
  for (const auto& [x, y] : Drawn()) ASSERT_TRUE(x <= 16 && y <= 16) << x << "," << y;
  for (const auto& [x, y] : {Point{0, 0}, Point{16, 0}, Point{0, 16}, Point{16, 16}}) {
    EXPECT_EQ(At(x, y), 0) << x << "," << y;
  }
  const Point eyes[] = {{6, 6}, {10, 6}};
  for (int y = 0; y <= 16; ++y) {
    for (int x = 0; x <= 16; ++x) {
      const double from_centre = std::hypot(x - 8, y - 8);
      // Any value above the largest distance within the square serves as the start for the
      // minimum.
      double from_eye = 99;
      for (const auto& [ex, ey] : eyes) from_eye = std::min(from_eye, std::hypot(x - ex, y - ey));
      const int colour = At(x, y);
      if (from_centre > 8.5) {
        EXPECT_EQ(colour, 0) << x << "," << y;
      }
      if (from_centre < 7.5) {
        EXPECT_NE(colour, 0) << x << "," << y;
      }
      if (colour == 15) {  // white only in the eyes
        EXPECT_LT(from_eye, 2) << x << "," << y;
      }
      // (7, 7) and (9, 7) lie about 1.41 from an eye's centre and would count as white, but they
      // have colour 16, as checked below.
      if (from_eye < 1.5 && !(y == 7 && (x == 7 || x == 9))) {
        EXPECT_EQ(colour, 15) << x << "," << y;
      }
      if (from_eye > 1.5 && from_eye < 2.5) {  // rims
        EXPECT_NE(colour, 14) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(At(8, 8), 14);
  EXPECT_EQ(At(8, 2), 14);
  EXPECT_EQ(At(3, 11), 14);
  EXPECT_EQ(At(7, 7), 16);
  EXPECT_EQ(At(9, 7), 16);
  for (int x = 6; x <= 11; ++x) EXPECT_EQ(At(x, 12), 16) << x;
  // The same offsets serve both eyes. Their centres are 4 apart, so the rims meet at (8, 6), which
  // is checked from both sides.
  for (const auto& [ex, ey] : eyes) {
    for (const auto& [dx, dy] :
         {Point{0, 2}, Point{0, -2}, Point{2, 0}, Point{-2, 0}, Point{1, 2}, Point{-2, -1}}) {
      EXPECT_EQ(At(ex + dx, ey + dy), 16) << ex + dx << "," << ey + dy;
    }
  }
  // The outer ring stays colour 14, distinct from the transparent colour 0.
  EXPECT_EQ(At(8, 0), 14);
  EXPECT_EQ(At(0, 8), 14);
  EXPECT_EQ(At(16, 8), 14);
  EXPECT_EQ(At(8, 16), 14);
}

}  // namespace
}  // namespace platform
