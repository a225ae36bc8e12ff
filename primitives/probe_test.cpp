/*
 * Tests the pixel read directly and through the whole program. The direct tests plant bytes in the
 * video page and compare them with what comes back, including the segment left selected; the
 * program test rebuilds the expected screen on a second machine and compares it with the dump of a
 * headless run.
 */
#include "primitives/probe.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "tests/support/headless_program.h"
#include "tests/support/raw_pictures.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_machine.h"

namespace {

struct PixelCase {
  const char* name;
  int16_t x, y;
  uint8_t colour;
};

void PrintTo(const PixelCase& c, std::ostream* out) { *out << c.name; }

class ReadPixelCases : public ::testing::TestWithParam<PixelCase> {};

TEST_P(ReadPixelCases, ReturnTheStoredIndex) {
  const PixelCase& pixel = GetParam();
  TestMachine t;
  t.rt.SetGraphicsMode();
  // The background 0x11 (17) differs from the colour of every case, so a read from a wrong offset
  // fails.
  for (uint8_t& byte : t.rt.screen().bytes) byte = 0x11;
  t.rt.screen()[static_cast<uint16_t>(320 * pixel.y + pixel.x)] = pixel.colour;
  // The palette plays no part.
  t.machine.dac().Load(Palette{});

  const int16_t x = pixel.x, y = pixel.y;
  EXPECT_EQ(ReadPixel(t.rt, x, y), pixel.colour);
}

// The corners check the offset arithmetic: 320 * 199 + 319 = 63999. Colour 200 would come back as
// -56 if the byte were taken as signed.
INSTANTIATE_TEST_SUITE_P(
    ReadPixel, ReadPixelCases,
    ::testing::Values(PixelCase{"TopLeftIsOffset0", 0, 0, 7},
                      PixelCase{"BottomRightIsOffset63999", 319, 199, 9},
                      PixelCase{"Centre", 160, 100, 4},
                      PixelCase{"Above127IsPositive", 1, 0, 200},
                      PixelCase{"Colour255", 0, 199, 255},
                      PixelCase{"Colour0", 319, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadPixel, GoesBackToTheDataSegment) {
  TestMachine t;
  t.rt.SetGraphicsMode();
  t.machine.SelectDataSegment();
  // Offset 0 holds 0x77 in the data segment and 5 in video memory, so each read shows which
  // segment it used.
  t.machine.WriteByte(0, 0x77);
  t.rt.screen()[0] = 5;
  const int16_t x = 0, y = 0;
  EXPECT_EQ(ReadPixel(t.rt, x, y), 5);
  EXPECT_EQ(t.machine.ReadByte(0), 0x77);
}

TEST(Probe, PrintsTheSentenceAndTheColourRead) {
  TestFolder folder;
  const std::string dump = (folder.path() / "probe.raw").string();
  const auto run = RunHeadless({"probe", "", &RunProbe}, {"--keys", "x", "--dump", dump});
  ASSERT_EQ(run.exit_status, 0) << run.error_output;
  ASSERT_EQ(run.dump.size(), kRawBytes);
  EXPECT_EQ(RawPixel(run.dump, 160, 100), 4);

  // The same screen with the number printed as text: the sentence runs on into
  // the second text row and ends in " 4 ".
  TestMachine t;
  t.rt.SetGraphicsMode();
  t.rt.Pixel(160, 100, 4);
  // Two blanks stand before the 4: one ends the sentence, the other belongs to the printed number,
  // which also has one after it.
  t.rt.Print("Der Pixel an der Position (160,100) hat den Farbindex  4 ");
  EXPECT_EQ(FirstDifference(run.dump.data(), t.rt.screen().bytes), "");
  // Nothing but the pixel below the two text rows.
  EXPECT_EQ(std::count(run.dump.begin() + 320 * 16, run.dump.begin() + 64000, 0), 320 * 184 - 1);
}

}  // namespace
