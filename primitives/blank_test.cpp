/*
 * Tests the fill on two levels. The parameterised cases call it directly on a test machine and
 * inspect both the whole video page and a marker byte in the data segment; the last test runs the
 * program headless with scripted keys and compares the picture bytes and palette of each shot.
 */
#include "primitives/blank.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "tests/support/headless_program.h"
#include "tests/support/raw_pictures.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_machine.h"

namespace {

struct FillCase {
  const char* name;
  int16_t colour;
  uint8_t written;
};

void PrintTo(const FillCase& c, std::ostream* out) { *out << c.name; }

class FillScreenCases : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillScreenCases, WriteTheLowByteIntoEveryPictureByteAndNoOther) {
  TestMachine t;
  t.rt.SetGraphicsMode();
  Page& video = t.rt.screen();
  // 0xAB (171) is none of the values the cases write, so a skipped byte or one written past the
  // picture shows up in the counts.
  std::fill(std::begin(video.bytes), std::end(video.bytes), 0xAB);
  t.machine.SelectDataSegment();
  // The fill also covers offset 100, so reading 0x5C back later proves that the read goes to the
  // data segment.
  t.machine.WriteByte(100, 0x5C);

  const int16_t colour = GetParam().colour;
  FillScreen(t.rt, colour);

  EXPECT_EQ(std::count(video.bytes, video.bytes + 64000, GetParam().written), 64000);
  EXPECT_EQ(std::count(video.bytes + 64000, std::end(video.bytes), 0xAB), 65536 - 64000)
      << "nothing past offset 63999";
  EXPECT_EQ(t.machine.ReadByte(100), 0x5C) << "the data segment is selected again";
}

// Only the low byte counts: 260 is 0x104 and gives 4, -1 is 0xFFFF and gives 255.
INSTANTIATE_TEST_SUITE_P(FillScreen, FillScreenCases,
                         ::testing::Values(FillCase{"Red", 4, 4}, FillCase{"Blue", 1, 1},
                                           FillCase{"Colour256", 256, 0},
                                           FillCase{"Colour260", 260, 4},
                                           FillCase{"MinusOne", -1, 255}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Blank, FillsRedThenBlue) {
  TestFolder folder;
  const auto run = RunHeadless({"blank", "", &RunBlank}, {"--keys", "x x", "--shots", folder.str()});
  ASSERT_EQ(run.exit_status, 0) << run.error_output;
  ASSERT_EQ(run.shots.size(), 3u);  // two waits, the end
  const uint8_t colours[] = {4, 1, 1};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& shot = run.shots[i];
    ASSERT_EQ(shot.size(), kRawBytes);
    EXPECT_EQ(std::count(shot.begin(), shot.begin() + 64000, colours[i]), 64000) << "shot " << i;
    EXPECT_EQ(RawPalette(shot), platform::DefaultPalette()) << "shot " << i;
  }
}

}  // namespace
