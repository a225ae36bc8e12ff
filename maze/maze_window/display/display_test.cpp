/*
 * Checks Display on a test machine by drawing into its back buffer and reading the pixels back.
 * The fixture writes two small bitmaps to a temporary folder and opens a 320 x 200 display, so a
 * test loads what it needs with LoadSurface, draws, and compares with colours computed from the
 * bitmap formulas. The parameterised suites derive from that fixture and run one body over many
 * positions, slice heights or sets of strips. Strips drawn together are compared with a second
 * surface drawn strip by strip through CopyStretchedStrip. The tests of the mode and of the flip
 * also look at the frame the machine shows.
 */
#include "maze/maze_window/display/display.h"

#include <gtest/gtest.h>

#include "tests/support/test_folder.h"

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "platform/forms/files.h"
#include "platform/machine/errors.h"
#include "platform/machine/test_host.h"

namespace maze_window {
namespace {

namespace fs = std::filesystem;

using platform::forms::Rgb565;

// Writes a 24-bit Windows bitmap; colour(x, y) gives red, green, blue.
void WriteBitmap(const fs::path& file, int width, int height,
                 const std::function<std::array<uint8_t, 3>(int, int)>& colour) {
  // Bitmap rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes (15
  // + 3) / 4 * 4 = 16, while the widths used here, 64 and 4, give 192 and 12 and need no padding.
  const int row_size = (width * 3 + 3) / 4 * 4;
  const uint32_t data_size = static_cast<uint32_t>(row_size * height);
  std::vector<uint8_t> bytes;
  // Bitmap numbers are stored low byte first; put32 builds on put16 and so keeps the same order.
  auto put16 = [&](uint32_t v) { bytes.push_back(v & 0xFF); bytes.push_back((v >> 8) & 0xFF); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
  bytes.push_back('B');
  bytes.push_back('M');
  put32(54 + data_size);
  put32(0);
  // The pixels start after the 14-byte file header and the 40-byte info header.
  put32(54);
  put32(40);
  put32(static_cast<uint32_t>(width));
  put32(static_cast<uint32_t>(height));
  put16(1);
  put16(24);
  put32(0);
  put32(data_size);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  // A positive height in the header means that the rows are stored bottom up, so the last row is
  // written first.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const auto c = colour(x, y);
      // A 24-bit pixel is stored as blue, green, red, the reverse of what colour() returns.
      bytes.push_back(c[2]);
      bytes.push_back(c[1]);
      bytes.push_back(c[0]);
    }
    for (int i = width * 3; i < row_size; ++i) bytes.push_back(0);
  }
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Base of all the suites here. SetUp leaves both surfaces black and no picture loaded, so the
// first LoadSurface of a test always gives picture 1, the one that slices are taken from.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The wall: red = column * 4, green = row * 4, never black.
    WriteBitmap(folder_ / "wall.bmp", 64, 64, [](int x, int y) {
      // The constant blue keeps every pixel away from the colour key 0, so a black pixel in the
      // back buffer means that nothing was drawn there.
      return std::array<uint8_t, 3>{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), 200};
    });
    // A 4 x 4 sprite with a black cross.
    WriteBitmap(folder_ / "Sprite.bmp", 4, 4, [](int x, int y) {
      if (x == 1 || y == 2) return std::array<uint8_t, 3>{0, 0, 0};
      return std::array<uint8_t, 3>{255, 255, 0};
    });
    display.InitDisplay(form, 320, 200, 16);
  }

  // Joins with a backslash, as the program's own paths do, so the loads also go through the
  // handling of Windows-style paths.
  std::string Path(const std::string& name) const { return folder_.string() + "\\" + name; }
  uint16_t Back(int x, int y) const { return display.back_buffer().Pixel(x, y); }
  // The colour expected at column u, row `row` of the wall; it must stay in step with the formula
  // in SetUp.
  uint16_t Wall(int u, int row) const { return Rgb565(u * 4, row * 4, 200); }
  // Fills the whole back buffer with one 16-bit colour. It leaves the fill style solid and both
  // drawing colours changed, so a test that draws boxes afterwards has to set its own.
  void Clear(uint16_t colour) {
    display.SetFillStyle(0);
    display.SetFillColor(0, 0, 0);
    display.SetForeColor(0, 0, 0);
    display.DrawBox(0, 0, 320, 200);
    if (colour != 0) {
      // Splits the 5-6-5 bits into channels of 0 to 255, because the setters take those: blue 31
      // becomes 248, whose top five bits are 31 again.
      const auto r = (colour >> 11) << 3, g = ((colour >> 5) & 63) << 2, b = (colour & 31) << 3;
      display.SetFillColor(r, g, b);
      display.SetForeColor(r, g, b);
      display.DrawBox(0, 0, 320, 200);
    }
  }

  // The order of these members matters: each is built from ones above it, and destruction runs
  // backwards, so the display closes itself while the machine it calls still exists.
  TestFolder temp_{"maze_display_"};
  const fs::path& folder_ = temp_.path();
  platform::TestHost host;
  platform::Machine machine{host};
  platform::forms::Application app{machine, folder_.string()};
  platform::forms::Form form{app};
  Display display{machine};
};

TEST_F(DisplayTest, InitShowsABlackFullScreenDisplayOfTheMode) {
  const platform::Frame frame = machine.CurrentFrame();
  EXPECT_EQ(frame.kind, platform::FrameKind::kRgb565);
  EXPECT_EQ(frame.width, 320);
  EXPECT_EQ(frame.height, 200);
  EXPECT_TRUE(frame.exclusive);
  EXPECT_EQ(display.picture_count(), 1);
  // A second InitDisplay without a CloseDisplay replaces both surfaces and shows the new one at
  // once.
  display.InitDisplay(form, 640, 480, 16);
  EXPECT_EQ(display.back_buffer().width(), 640);
  EXPECT_EQ(machine.CurrentFrame().height, 480);
}

TEST_F(DisplayTest, PicturesAreReadFromBitmapsAndFittedToTheRequestedSize) {
  // The file was written as wall.bmp; the capitals check that the case of a name does not matter.
  ASSERT_TRUE(display.LoadSurface(Path("WALL.bmp"), 64, 64));
  ASSERT_TRUE(display.LoadSurface(Path("wall.bmp"), 32, 128));
  const auto* wall = display.picture(1);
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->Pixel(10, 20), Wall(10, 20));
  EXPECT_EQ(wall->Pixel(63, 63), Wall(63, 63));
  const auto* fitted = display.picture(2);
  ASSERT_NE(fitted, nullptr);
  EXPECT_EQ(fitted->width(), 32);
  EXPECT_EQ(fitted->height(), 128);
  // Fitting picks the source pixel by truncated scaling: 5 * 64 / 32 = 10 across and 9 * 64 / 128
  // = 4 down.
  EXPECT_EQ(fitted->Pixel(5, 9), Wall(10, 4));
  EXPECT_EQ(display.picture(3), nullptr);
}

TEST_F(DisplayTest, MissingOrBrokenBitmapsAreRunTimeErrors) {
  std::ofstream(folder_ / "broken.bmp") << "BM not really";
  // Turns the exception into its message; "no error" in a failure report means that the load went
  // through.
  auto error_of = [&](const std::string& name) -> std::string {
    try {
      display.LoadSurface(Path(name), 64, 64);
    } catch (const platform::RuntimeError& error) {
      return error.what();
    }
    return "no error";
  };
  EXPECT_EQ(error_of("cloud2.bmp"), "File not found: " + Path("cloud2.bmp"));
  EXPECT_EQ(error_of("broken.bmp"), "Bad file format: " + Path("broken.bmp"));
}

TEST_F(DisplayTest, TheEleventhPictureIsRefused) {
  for (int i = 1; i <= 10; ++i) EXPECT_TRUE(display.LoadSurface("", 8, 8)) << i;
  EXPECT_FALSE(display.LoadSurface(Path("wall.bmp"), 64, 64));
  EXPECT_FALSE(display.LoadSurface(Path("no such file.bmp"), 64, 64));  // refused before it is read
  // The count is the number of the next free picture, so it starts at 1 and stands at 11 when all
  // ten are loaded.
  EXPECT_EQ(display.picture_count(), 11);
  EXPECT_NE(display.picture(10), nullptr);
  EXPECT_EQ(display.picture(11), nullptr);
}

TEST_F(DisplayTest, TransparentCopiesLeaveTheBackBufferWhereThePictureIsBlack) {
  ASSERT_TRUE(display.LoadSurface(Path("sprite.bmp"), 4, 4));
  Clear(Rgb565(0, 0, 255));
  display.BlitPicture(1, 10, 20, true);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      // The black cross of the sprite, column 1 and row 2, must match the formula in SetUp.
      const bool black = x == 1 || y == 2;
      EXPECT_EQ(Back(10 + x, 20 + y), black ? Rgb565(0, 0, 255) : Rgb565(255, 255, 0)) << x << "," << y;
    }
  }
  // The same copy without the key now writes the black pixels over the blue that the first copy
  // left.
  display.BlitPicture(1, 10, 20, false);
  EXPECT_EQ(Back(11, 20), 0);
  EXPECT_EQ(Back(10, 22), 0);
}

struct Corner {
  const char* name;
  int x;
  int y;
};

// One picture position per case. At x = -40 only columns 40 to 63 remain, on screen columns 0 to
// 23; at y = -63 only the last row does. "gone" starts exactly one past the last column and row,
// so nothing may appear.
class DisplayClipTest : public DisplayTest, public ::testing::WithParamInterface<Corner> {};

TEST_P(DisplayClipTest, CopiesAreCutToTheBackBuffer) {
  const Corner c = GetParam();
  ASSERT_TRUE(display.LoadSurface(Path("wall.bmp"), 64, 64));
  display.BlitPicture(1, c.x, c.y, false);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int u = x - c.x;
      const int row = y - c.y;
      const bool covered = u >= 0 && u < 64 && row >= 0 && row < 64;
      ASSERT_EQ(Back(x, y), covered ? Wall(u, row) : 0) << c.name << " " << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, DisplayClipTest,
                         ::testing::Values(Corner{"left", -40, 50}, Corner{"right", 290, 50}, Corner{"top", 100, -63},
                                           Corner{"bottom", 100, 190}, Corner{"top_left", -10, -10},
                                           Corner{"bottom_right", 300, 180}, Corner{"gone", 320, 200},
                                           Corner{"far", -32768, 32767}),
                         [](const auto& info) { return info.param.name; });

struct SliceRows {
  const char* name;
  int top;
  int bottom;
};

// Covers slices inside the screen, reaching past it, empty and reversed. The tallest, -32567 to
// 32767, is the caster's limit: 100 minus and plus kMaxHalfHeight.
class DisplaySliceTest : public DisplayTest, public ::testing::WithParamInterface<SliceRows> {};

// Column 7 of the wall, rows 0 to 62, over the slice's rows of column 100.
TEST_P(DisplaySliceTest, StretchesRowsZeroTo62OfPictureOne) {
  const SliceRows s = GetParam();
  ASSERT_TRUE(display.LoadSurface(Path("wall.bmp"), 64, 64));
  // Picture 2 exists, so a slice taken from the number passed would show the sprite's colours and
  // fail.
  ASSERT_TRUE(display.LoadSurface(Path("sprite.bmp"), 4, 4));
  display.BlitSlice(2, 100, s.top, s.bottom, 7);  // the number passed does not matter
  const int64_t height = s.bottom - s.top;
  for (int y = 0; y < 200; ++y) {
    EXPECT_EQ(Back(99, y), 0);
    EXPECT_EQ(Back(101, y), 0);
    const bool in = y >= s.top && y < s.bottom;
    // The row comes from the uncut slice, so cutting the top must not restart the texture: for
    // -400 to 600, screen row 0 shows 400 * 63 / 1000 = 25. A height of 0 never reaches the
    // division, because `in` is false then.
    const uint16_t want = in ? Wall(7, static_cast<int>((y - s.top) * 63 / height)) : 0;
    ASSERT_EQ(Back(100, y), want) << s.name << " row " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Heights, DisplaySliceTest,
                         ::testing::Values(SliceRows{"height_1", 100, 101}, SliceRows{"height_63", 69, 132},
                                           SliceRows{"height_200", 0, 200}, SliceRows{"height_200_top_above", -20, 180},
                                           SliceRows{"height_1000_top_above", -400, 600},
                                           SliceRows{"height_65334_top_above", -32567, 32767},
                                           SliceRows{"zero_height", 100, 100}, SliceRows{"upside_down", 120, 80}),
                         [](const auto& info) { return info.param.name; });

// Strips side by side: the same picture as the plain stretched copy of each
// slice in turn, on a background that shows every pixel left alone.
struct SliceSet {
  const char* name;
  int width;
  int height;
  std::vector<WallStrip> slices;
  // The height that picture 1 is fitted to. BlitSlices needs 63 rows, so 63 is the smallest that
  // draws and 62 leaves the background as it was.
  int wall_height = 64;
};

// GoogleTest finds this by argument lookup and prints the name of a failing set instead of its raw
// bytes.
void PrintTo(const SliceSet& set, std::ostream* os) { *os << set.name; }

// `count` neighbouring columns from `column` on, all with the same rows, texture columns from u on.
std::vector<WallStrip> Side(int column, int count, int top, int bottom, int u = 0) {
  std::vector<WallStrip> slices;
  // The texture column wraps at 64 to stay on the wall however many columns are asked for.
  for (int i = 0; i < count; ++i) slices.push_back({column + i, top, bottom, (u + i) % 64});
  return slices;
}

std::vector<WallStrip> Joined(std::initializer_list<std::vector<WallStrip>> parts) {
  std::vector<WallStrip> slices;
  for (const auto& part : parts) slices.insert(slices.end(), part.begin(), part.end());
  return slices;
}

// A view's worth: a half height that changes every few columns, as the caster gives.
std::vector<WallStrip> View(int height) {
  std::vector<WallStrip> slices;
  for (int c = 0; c < 320; ++c) {
    // Three columns share each c / 3 and so the same rows, which gives short runs to join. With
    // height 200 the half is 5 for columns 0 to 2, 42 for 3 to 5 and 5 + 111 = 116 for 9 to 11,
    // where the strip passes both screen edges.
    const int half = 5 + (c / 3 * 37) % (height + 40);
    slices.push_back({c, height / 2 - half, height / 2 + half, (c * 5) % 64});
  }
  return slices;
}

class DisplaySlicesTest : public DisplayTest, public ::testing::WithParamInterface<SliceSet> {};

TEST_P(DisplaySlicesTest, GiveThePictureOfOneStretchedCopyPerSlice) {
  const SliceSet& set = GetParam();
  // Opening the display again sets the mode of the case and empties the picture list, so the wall
  // becomes picture 1.
  display.InitDisplay(form, set.width, set.height, 16);
  ASSERT_TRUE(display.LoadSurface(Path("wall.bmp"), 64, set.wall_height));
  display.SetFillStyle(0);
  display.SetFillColor(0, 0, 255);
  display.SetForeColor(0, 0, 255);
  display.DrawBox(0, 0, set.width, set.height);
  // Both drawings start from the same blue, which the wall does not contain, so a pixel wrongly
  // drawn or wrongly skipped shows up.
  platform::forms::Surface want = display.back_buffer();
  for (const WallStrip& s : set.slices) {
    // The reference result: one strip at a time in the given order, so a later strip wins where
    // two share a column.
    platform::forms::CopyStretchedStrip(*display.picture(1), s.u, 0, 63, want, s.column, s.top, s.bottom);
  }
  display.BlitSlices(1, set.slices);
  const platform::forms::Surface& got = display.back_buffer();
  for (int y = 0; y < set.height; ++y) {
    for (int x = 0; x < set.width; ++x) ASSERT_EQ(got.Pixel(x, y), want.Pixel(x, y)) << set.name << " " << x << "," << y;
  }
}

// The sets aim at the branches of BlitSlices and StretchRun. Heights 62, 63, 64 and 126 drop a
// row, match, repeat one row and show each row twice. The 300 neighbours exceed a run of 64 and
// split into four full runs and one of 44. The "tallest" set has a height of 2^32 - 1, which only
// 64-bit arithmetic holds. Repeated, backward and undrawable columns must end a run without
// changing the result.
INSTANTIATE_TEST_SUITE_P(
    Sets, DisplaySlicesTest,
    ::testing::Values(
        SliceSet{"partly_above", 320, 200, Side(10, 5, -20, 50, 3)},
        SliceSet{"partly_below", 320, 200, Side(10, 5, 150, 250, 3)},
        SliceSet{"above_and_below", 320, 200, Side(10, 5, -300, 500)},
        SliceSet{"wholly_above_or_below", 320, 200, Joined({Side(0, 4, -90, -10), Side(4, 4, 200, 260)})},
        SliceSet{"heights_0_and_1", 320, 200, Joined({Side(20, 3, 100, 100), Side(23, 3, 199, 200), Side(26, 3, 0, 1)})},
        SliceSet{"upside_down", 320, 200, Side(30, 4, 120, 80)},
        SliceSet{"heights_around_63", 320, 200,
                 Joined({Side(40, 3, 10, 72), Side(43, 3, 10, 73), Side(46, 3, 10, 74), Side(49, 3, 10, 136)})},
        SliceSet{"very_tall", 320, 200, Joined({Side(60, 5, -32567, 32767), Side(65, 5, -100000, 100300)})},
        SliceSet{"tallest", 320, 200, Side(70, 3, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())},
        SliceSet{"over_the_sides", 320, 200, Joined({Side(-3, 6, 50, 150), Side(316, 7, 50, 150)})},
        SliceSet{"texture_columns_off_the_picture", 320, 200,
                 std::vector<WallStrip>{{80, 10, 90, 5}, {81, 10, 90, -1}, {82, 10, 90, 64}, {83, 10, 90, 63}}},
        SliceSet{"a_column_twice", 320, 200,
                 std::vector<WallStrip>{{90, 10, 90, 5}, {90, 10, 90, 9}, {91, 10, 90, 1}, {90, 50, 60, 2}}},
        SliceSet{"columns_backwards", 320, 200, std::vector<WallStrip>{{95, 10, 90, 5}, {94, 10, 90, 9}, {93, 10, 90, 1}}},
        SliceSet{"more_neighbours_than_drawn_together", 320, 200, Side(10, 300, 20, 180)},
        SliceSet{"a_view", 320, 200, View(200)},
        SliceSet{"a_view_in_the_large_mode", 640, 480, View(200)},
        SliceSet{"down_the_large_mode", 640, 480, Joined({Side(0, 40, -100, 560), Side(600, 40, 100, 479)})},
        SliceSet{"a_picture_of_63_rows", 320, 200, Side(10, 5, 20, 180), 63},
        SliceSet{"a_picture_of_62_rows", 320, 200, Side(10, 5, 20, 180), 62}),
    [](const auto& info) { return info.param.name; });

TEST_F(DisplayTest, ASliceOf63RowsShowsRows0To62AsTheyAre) {
  ASSERT_TRUE(display.LoadSurface(Path("wall.bmp"), 64, 64));
  // A height of 73 - 10 = 63 equals the rows shown, so each target row advances by exactly one
  // source row.
  display.BlitSlice(1, 5, 10, 73, 63);
  for (int row = 0; row < 63; ++row) EXPECT_EQ(Back(5, 10 + row), Wall(63, row));
  EXPECT_EQ(Back(5, 73), 0);  // row 63 is never shown
}

TEST_F(DisplayTest, BoxesAreOutlinedInTheForeColourAndFilledWithTheFillColour) {
  display.SetFillStyle(0);
  display.SetFillColor(255, 0, 0);
  display.SetForeColor(0, 255, 0);
  display.DrawBox(10, 20, 14, 25);
  for (int y = 18; y < 28; ++y) {
    for (int x = 8; x < 16; ++x) {
      const bool in = x >= 10 && x < 14 && y >= 20 && y < 25;
      // Right and bottom are exclusive, so the last border column is 13 and the last border row
      // 24.
      const bool edge = in && (x == 10 || x == 13 || y == 20 || y == 24);
      EXPECT_EQ(Back(x, y), edge ? Rgb565(0, 255, 0) : in ? Rgb565(255, 0, 0) : 0) << x << "," << y;
    }
  }
  // With the transparent fill style only the outline is drawn.
  display.SetFillStyle(1);
  display.SetForeColor(0, 0, 255);
  display.DrawBox(30, 30, 40, 40);
  EXPECT_EQ(Back(30, 35), Rgb565(0, 0, 255));
  EXPECT_EQ(Back(35, 35), 0);
  // Boxes reaching past the back buffer are cut.
  display.SetFillStyle(0);
  display.DrawBox(300, 190, 700, 500);
  EXPECT_EQ(Back(300, 195), Rgb565(0, 0, 255));
  // The right and bottom borders lie off the screen, so the corner pixel is fill: cutting a box
  // must not pull its border back to the screen edge.
  EXPECT_EQ(Back(319, 199), Rgb565(255, 0, 0));
  // Fill and outline of one colour: a solid box is all of it, a transparent one only the border.
  display.SetFillColor(255, 255, 255);
  // With equal colours DrawBox returns after the fill; the left part of this box is cut as well,
  // leaving columns 0 to 4.
  display.SetForeColor(255, 255, 255);
  display.DrawBox(-5, 100, 5, 110);
  for (int y = 99; y < 111; ++y) {
    for (int x = 0; x < 7; ++x) EXPECT_EQ(Back(x, y), x < 5 && y >= 100 && y < 110 ? 0xFFFF : 0) << x << "," << y;
  }
  // Equal colours must not suppress the outline when nothing is filled.
  display.SetFillStyle(1);
  display.DrawBox(50, 50, 60, 60);
  EXPECT_EQ(Back(50, 55), 0xFFFF);
  EXPECT_EQ(Back(59, 59), 0xFFFF);
  EXPECT_EQ(Back(55, 55), 0);
}

TEST_F(DisplayTest, LinesMissTheirEndPoint) {
  display.SetForeColor(255, 255, 255);
  display.DrawLine(299, 5, 300, 5);  // one pixel, as the minimap draws its cells
  EXPECT_EQ(Back(299, 5), 0xFFFF);
  EXPECT_EQ(Back(300, 5), 0);
  // Start and end are the same point, and the end is left out, so nothing is drawn.
  display.DrawLine(10, 10, 10, 10);
  EXPECT_EQ(Back(10, 10), 0);
  display.DrawLine(20, 30, 26, 36);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Back(20 + i, 30 + i), 0xFFFF);
  EXPECT_EQ(Back(26, 36), 0);
}

TEST_F(DisplayTest, TextIsDrawnInTheForeColourFromItsTopLeftCorner) {
  display.SetForeColor(0, 255, 0);
  display.DrawText(100, 16, "Beobachter Y:128");
  int green = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Text has no background, so every pixel that is not black must be exactly the fore colour
      // and lie within 16 rows of the top.
      if (Back(x, y) == 0) continue;
      EXPECT_EQ(Back(x, y), Rgb565(0, 255, 0));
      EXPECT_TRUE(y >= 16 && y < 32 && x >= 100) << x << "," << y;
      ++green;
    }
  }
  // Without this the loop would also pass if no text were drawn at all.
  EXPECT_GT(green, 0);
}

TEST_F(DisplayTest, TheFlipShowsTheBackBufferAndExchangesTheSurfaces) {
  display.SetFillStyle(0);
  display.SetFillColor(1, 2, 255);
  display.SetForeColor(1, 2, 255);
  display.DrawBox(0, 0, 320, 200);
  display.FlipScreen();
  platform::Frame frame = machine.CurrentFrame();
  ASSERT_EQ(frame.kind, platform::FrameKind::kRgb565);
  EXPECT_TRUE(frame.exclusive);
  // This compares addresses: the machine shows the surface's own pixels, which is why FlipScreen
  // has to announce the new surface after each swap.
  EXPECT_EQ(frame.rgb565, display.visible().data());
  // The pixels are read before CloseDisplay, which releases the surface they belong to.
  for (int i = 0; i < 320 * 200; ++i) ASSERT_EQ(frame.rgb565[i], Rgb565(1, 2, 255));
  // The old visible surface (black) is the back buffer now.
  EXPECT_EQ(Back(5, 5), 0);
  display.CloseDisplay();
  // Closing shows nothing on the machine, which then falls back to its text frame; the frame is
  // fetched anew because the earlier one describes the released surface.
  EXPECT_EQ(machine.CurrentFrame().kind, platform::FrameKind::kText);
  // After the display is gone, drawing does nothing.
  display.DrawBox(0, 0, 10, 10);
  // Closing also dropped the pictures, so the slice finds no picture 1 and returns.
  display.BlitSlice(1, 0, 0, 100, 0);
  EXPECT_EQ(display.back_buffer().width(), 0);
}

}  // namespace
}  // namespace maze_window
