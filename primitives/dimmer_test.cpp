#include "primitives/dimmer.h"

#include <functional>

#include <gtest/gtest.h>

#include "platform/machine/dac.h"
#include "tests/support/headless_program.h"
#include "tests/support/raw_pictures.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_machine.h"

namespace {

Palette Black() { return Palette{}; }

Palette OneEntry(int index, Rgb6 colour) {
  Palette palette;
  palette.entries[index] = colour;
  return palette;
}

bool AllBlack(const Palette& palette) { return palette == Palette{}; }

struct FadeCase {
  const char* name;
  std::function<Palette()> start;
  int passes;
};

void PrintTo(const FadeCase& c, std::ostream* out) { *out << c.name; }

class FadePasses : public ::testing::TestWithParam<FadeCase> {};

TEST_P(FadePasses, TakeTheLargestComponentAndAtLeastOne) {
  TestMachine t;
  t.machine.dac().Load(GetParam().start());
  int passes = 0;
  bool done = false;
  while (!done && passes < 1000) {
    done = DimOnePass(t.rt);
    ++passes;
    // Black is reached exactly at the last pass, not before.
    EXPECT_EQ(AllBlack(t.machine.dac().palette()), done) << "after pass " << passes;
  }
  EXPECT_EQ(passes, GetParam().passes);
}

INSTANTIATE_TEST_SUITE_P(
    DimToBlack, FadePasses,
    ::testing::Values(FadeCase{"DefaultPalette", [] { return platform::DefaultPalette(); }, 63},
                      FadeCase{"AllBlack", Black, 1},
                      FadeCase{"OneBlueEntry", [] { return OneEntry(200, {0, 0, 17}); }, 17},
                      FadeCase{"LastEntryOnly", [] { return OneEntry(255, {2, 0, 0}); }, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DimToBlack, EndsWithEveryEntryBlack) {
  TestMachine t;
  t.rt.SetGraphicsMode();
  DimToBlack(t.rt);
  EXPECT_TRUE(AllBlack(t.machine.dac().palette()));
}

TEST(DimToBlack, LowersEachComponentByOneAndNeverBelowZero) {
  TestMachine t;
  Palette start;
  start.entries[0] = {0, 1, 2};
  start.entries[1] = {63, 0, 40};
  start.entries[255] = {1, 1, 0};
  t.machine.dac().Load(start);

  DimOnePass(t.rt);
  const Palette& once = t.machine.dac().palette();
  EXPECT_EQ(once.entries[0], (Rgb6{0, 0, 1}));
  EXPECT_EQ(once.entries[1], (Rgb6{62, 0, 39}));
  EXPECT_EQ(once.entries[255], (Rgb6{0, 0, 0}));
  EXPECT_EQ(once.entries[128], (Rgb6{0, 0, 0}));

  DimOnePass(t.rt);
  EXPECT_EQ(t.machine.dac().palette().entries[0], (Rgb6{0, 0, 0}));
}

TEST(DimToBlack, TestStopsAtTheFirstEntryThatIsNotBlack) {
  TestMachine t;
  Palette start;
  start.entries[0] = {5, 5, 5};
  start.entries[1] = {7, 8, 9};
  t.machine.dac().Load(start);

  EXPECT_FALSE(DimOnePass(t.rt));
  // The test read entry 0 and stopped, so the DAC's read index now stands at
  // entry 1 (reading on would have left it at entry 2, or at 0 after all 256).
  EXPECT_EQ(t.machine.InPort(platform::kDacDataPort), 6);
  EXPECT_EQ(t.machine.InPort(platform::kDacDataPort), 7);
  EXPECT_EQ(t.machine.InPort(platform::kDacDataPort), 8);
}

TEST(Dimmer, ShowsTheBoxesAndTextThenEndsOnTheDefaultPalette) {
  TestFolder folder;
  const auto run = RunHeadless({"dimmer", "", &RunDimmer}, {"--keys", "x", "--shots", folder.str()});
  ASSERT_EQ(run.exit_status, 0) << run.error_output;
  ASSERT_EQ(run.shots.size(), 2u);  // the wait, the end
  const auto& boxes = run.shots[0];
  ASSERT_EQ(boxes.size(), kRawBytes);

  EXPECT_EQ(RawPalette(boxes), platform::DefaultPalette()) << "the fade comes after the wait";
  // The box at (16 col, 16 row) has colour 16 row + col; rows 0 to 7 hold the text.
  for (int row = 0; row < 13; ++row) {
    for (int col = 0; col < 16; ++col) {
      const int y = row < 12 ? 16 * row + 12 : 196;
      EXPECT_EQ(RawPixel(boxes, 16 * col + 8, y), 16 * row + col) << "box " << row << ", " << col;
    }
  }
  // Each box is 17 pixels wide: the last column of the grid is x = 256.
  EXPECT_EQ(RawPixel(boxes, 256, 100), 6 * 16 + 15);
  EXPECT_EQ(RawPixel(boxes, 257, 100), 0);
  EXPECT_EQ(RawPixel(boxes, 300, 199), 0);

  // "Bitte taste dr\x81cken": 19 cells of white on colour 0 in the first text
  // row; the two blanks are cells 5 and 11.
  for (int cell = 0; cell < 19; ++cell) {
    int lit = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 8 * cell; x < 8 * cell + 8; ++x) {
        const uint8_t pixel = RawPixel(boxes, x, y);
        EXPECT_TRUE(pixel == 0 || pixel == 15) << x << ", " << y;
        lit += pixel == 15;
      }
    }
    EXPECT_EQ(lit > 0, cell != 5 && cell != 11) << "cell " << cell;
  }
  EXPECT_EQ(RawPixel(boxes, 19 * 8 + 4, 4), 9) << "box 9 beside the text";

  const auto& end = run.shots[1];
  ASSERT_EQ(end.size(), kRawBytes);
  EXPECT_EQ(FirstDifference(end.data(), Page{}.bytes), "");
  EXPECT_EQ(RawPalette(end), platform::DefaultPalette());
}

}  // namespace
