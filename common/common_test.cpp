/*
 * Checks the shared rounding, scaling, palette and page helpers against literal expected values,
 * many of them at halves and range ends. The scaling cases build on the rounding ones, since
 * ScaledRounded passes its product to RoundToInt16. Each test makes its own data, so they can run
 * in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/random_values.h"
#include "common/rounding.h"
#include "common/short_names.h"

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  struct Case {
    float value;
    int expected;
  };
  // 1.5 and 2.5 both give 2, which rounding halves up or away from zero would not.
  for (Case c : {Case{0.5f, 0}, Case{1.5f, 2}, Case{2.5f, 2}, Case{-0.5f, 0}, Case{-1.5f, -2},
                 Case{2.4999998f, 2}, Case{318.5f, 318}, Case{319.5f, 320}}) {
    EXPECT_EQ(RoundToInt32(c.value), c.expected) << c.value;
    EXPECT_EQ(RoundToInt16(c.value), c.expected) << c.value;
  }
  EXPECT_EQ(RoundToInt16(32768.0), -32768);  // keeps the low 16 bits
}

TEST(RandomValues, RoundedAndUnrounded) {
  EXPECT_EQ(ScaledRounded(0.5f, 319), 160);  // 159.5 goes to the even 160
  // The largest float below 1 still rounds up to n itself, so 319 is a reachable result.
  EXPECT_EQ(ScaledRounded(0.99999994f, 319), 319);
  EXPECT_EQ(ScaledRounded(0.0f, 255), 0);
  EXPECT_EQ(Scaled(0.5f, 319), 159.5f);
}

TEST(Palette, SixBitComponentsExpandRounded) {
  EXPECT_EQ(Expand6To8(0), 0);
  EXPECT_EQ(Expand6To8(63), 255);
  EXPECT_EQ(Expand6To8(42), 170);
  EXPECT_EQ(Expand6To8(21), 85);
  // (1 * 510 + 63) / 126 is 573 / 126, which truncates to 4; adding half the divisor makes the
  // integer division round to nearest.
  EXPECT_EQ(Expand6To8(1), 4);  // 4.05
}

// The comparisons are written out by hand: each component, and each entry of a
// palette, takes part.
TEST(Palette, EqualOnlyWhenEveryComponentOfEveryEntryIs) {
  const Rgb6 colour{63, 32, 1};
  struct Case {
    Rgb6 other;
    bool equal;
  };
  for (Case c : {Case{{63, 32, 1}, true}, Case{{62, 32, 1}, false}, Case{{63, 33, 1}, false},
                 Case{{63, 32, 0}, false}}) {
    const std::string other = std::to_string(c.other.red) + " " + std::to_string(c.other.green) + " " +
                              std::to_string(c.other.blue);
    EXPECT_EQ(colour == c.other, c.equal) << other;
    EXPECT_EQ(colour != c.other, !c.equal) << other;
    // All other entries stay zero in both palettes, so this one entry, first or last, decides the
    // result.
    for (int entry : {0, 255}) {
      Palette a, b;
      a.entries[entry] = colour;
      b.entries[entry] = c.other;
      EXPECT_EQ(a == b, c.equal) << other << " at entry " << entry;
      EXPECT_EQ(a != b, !c.equal) << other << " at entry " << entry;
    }
  }
}

TEST(Page, AlignedZeroFilledSegments) {
  auto page = MakePage();
  auto buffer = MakeBlockBuffer();
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(page.get()) % 4096, 0u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.get()) % 4096, 0u);
  EXPECT_EQ(sizeof(Page), kSegmentBytes);
  // ASSERT stops at the first nonzero byte instead of reporting up to 65536 failures.
  for (uint8_t b : page->bytes) ASSERT_EQ(b, 0);
  // 2 size bytes + 17 * 17 pixels = 291.
  EXPECT_EQ(BlockBytes(17, 17), 291u);
  EXPECT_EQ(BlockBytes(20, 20), 402u);
}
