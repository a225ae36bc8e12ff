// The shared test helpers themselves: a helper that passed everything would
// let every test that leans on it pass too.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/machine/keys.h"
#include "tests/support/raw_pictures.h"
#include "tests/support/test_machine.h"

namespace {

TEST(FirstDifference, NamesTheFirstByteThatDiffersInThePictureOrTheTail) {
  struct Case {
    std::size_t first, second;  // the two bytes that differ
    const char* segment;        // the whole segments compared
    const char* picture;        // the first 64000 bytes compared
  };
  // Offsets count 320 bytes a row, so byte 63999 is x 319, y 199, the last of the 64000 picture
  // bytes. Byte 64010 is 200 * 320 + 10 and lies in the tail: the segment comparison reports it,
  // while the picture comparison finds no difference.
  const Case cases[] = {
      {0, 1, "byte 0 (x 0, y 0) is 3, expected 0", "byte 0 (x 0, y 0) is 3, expected 0"},
      {63999, 64010, "byte 63999 (x 319, y 199) is 3, expected 0", "byte 63999 (x 319, y 199) is 3, expected 0"},
      {64010, 65535, "byte 64010 (x 10, y 200) is 3, expected 0", ""},
  };
  const auto want = std::make_unique<Segment>();
  EXPECT_EQ(FirstDifference(*want, *want), "");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bytes " << c.first << " and " << c.second);
    // A new segment for each case, zeroed by make_unique, so bytes set for an earlier case cannot
    // be reported.
    auto got = std::make_unique<Segment>();
    got->bytes[c.first] = got->bytes[c.second] = 3;
    EXPECT_EQ(FirstDifference(*got, *want), c.segment);
    EXPECT_EQ(FirstDifference(got->bytes, want->bytes), c.picture);
  }
}

TEST(TypedKeys, GivesTheKeysTypedOrPressedInOrder) {
  // One key from x, none from the wait, one from pressing up, none from releasing it and two from
  // esc*2: four in all.
  const auto keys = TypedKeys("x wait:3 +up -up esc*2");
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].ascii, 'x');
  EXPECT_EQ(keys[1], platform::keys::kUp);
  EXPECT_EQ(keys[2], platform::keys::kEscape);
  EXPECT_EQ(keys[3], platform::keys::kEscape);
  EXPECT_TRUE(TypedKeys("").empty());
  EXPECT_TRUE(TestMachine("wait:2").host.keys.empty());
}

TEST(TypedKeys, RefusesABadScriptNamingTheToken) {
  try {
    TypedKeys("x nosuchkey");
    // Reached only when TypedKeys returns normally, so a script accepted by mistake fails here.
    FAIL() << "no exception";
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find("nosuchkey"), std::string::npos) << error.what();
  }
}

}  // namespace
