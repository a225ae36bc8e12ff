/*
 * Checks the key script parser and the stepping through its result. One test compares whole token
 * lists for accepted scripts, one feeds in malformed tokens and looks for their spelling in the
 * error, and one mixes TakeStep and TakeKey on a single script to show that they share one
 * position.
 */
#include "platform/host/options/key_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/machine/keys.h"

namespace platform::host {
namespace {

namespace fs = std::filesystem;
using Kind = ScriptToken::Kind;
TEST(KeyScriptTest, ParsesEveryTokenForm) {
  struct Case {
    const char* script;
    std::vector<ScriptToken> tokens;
  };
  // The rows compare every field, so a wait must leave its key at the default. Counts multiply:
  // a*2*3 gives 6 and wait:5*3 gives 15.
  const Case cases[] = {
      {"a", {{Kind::kType, KeyForCharacter('a'), 1}}},
      {"A 7", {{Kind::kType, KeyForCharacter('A'), 1}, {Kind::kType, KeyForCharacter('7'), 1}}},
      {"esc enter space tab backspace",
       {{Kind::kType, keys::kEscape, 1},
        {Kind::kType, keys::kEnter, 1},
        {Kind::kType, keys::kSpace, 1},
        {Kind::kType, keys::kTab, 1},
        {Kind::kType, keys::kBackspace, 1}}},
      {"up down left right",
       {{Kind::kType, keys::kUp, 1},
        {Kind::kType, keys::kDown, 1},
        {Kind::kType, keys::kLeft, 1},
        {Kind::kType, keys::kRight, 1}}},
      {"f1 f10 f12", {{Kind::kType, keys::Function(1), 1}, {Kind::kType, keys::Function(10), 1},
                      {Kind::kType, keys::Function(12), 1}}},
      {"d*20", {{Kind::kType, KeyForCharacter('d'), 20}}},
      {"left*3", {{Kind::kType, keys::kLeft, 3}}},
      {"a*2*3", {{Kind::kType, KeyForCharacter('a'), 6}}},
      {"**2", {{Kind::kType, KeyForCharacter('*'), 2}}},
      {"* + -", {{Kind::kType, KeyForCharacter('*'), 1}, {Kind::kType, KeyForCharacter('+'), 1},
                 {Kind::kType, KeyForCharacter('-'), 1}}},
      {"+left -left", {{Kind::kPress, keys::kLeft, 1}, {Kind::kRelease, keys::kLeft, 1}}},
      {"+a -a +esc*2", {{Kind::kPress, KeyForCharacter('a'), 1}, {Kind::kRelease, KeyForCharacter('a'), 1},
                        {Kind::kPress, keys::kEscape, 2}}},
      {"wait:5", {{Kind::kWait, {}, 5}}},
      {"wait:5*3", {{Kind::kWait, {}, 15}}},
      {"  a \t b\n", {{Kind::kType, KeyForCharacter('a'), 1}, {Kind::kType, KeyForCharacter('b'), 1}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::string error;
    auto tokens = ParseKeyScript(c.script, error);
    // Stops the test before a failed parse is dereferenced, naming the script.
    ASSERT_TRUE(tokens) << c.script << ": " << error;
    EXPECT_EQ(*tokens, c.tokens) << c.script;
  }
  // A long chain of counts is no deep recursion.
  std::string chain = "a";
  // The factors of 1 keep the product small, so the length of the chain is tested and not the
  // count limit.
  for (int i = 0; i < 100000; ++i) chain += "*1";
  std::string error;
  auto tokens = ParseKeyScript(chain + "*4", error);
  ASSERT_TRUE(tokens) << error;
  EXPECT_EQ(*tokens, (std::vector<ScriptToken>{{Kind::kType, KeyForCharacter('a'), 4}}));
}

TEST(KeyScriptTest, RejectsBadTokensNamingThem) {
  // The last two fail at different checks: 99999999999 does not fit the uint32_t in ParseCount,
  // while 1000000 is a good count twice and only the total of 10^12 is too large.
  const char* bad[] = {"hello", "f0", "f13", "F1", "a*0", "a*", "a*x", "a*-1", "*3", "wait:", "wait:0",
                       "wait:x", "wait:-2", "+nokey", "-f13", "a*99999999999", "wait:1000000*1000000"};
  for (const char* script : bad) {
    std::string error;
    // The good tokens on both sides show that one bad token fails the whole script.
    EXPECT_FALSE(ParseKeyScript(std::string("a ") + script + " b", error)) << script;
    EXPECT_NE(error.find(script), std::string::npos) << script << " -> " << error;
  }
}

TEST(KeyScriptTest, StepsTakeOneCountAndKeysPassOverWaitsAndReleases) {
  std::string error;
  KeyScript script(*ParseKeyScript("a*2 wait:2 -b +c x", error));
  auto step = script.TakeStep();
  EXPECT_EQ(step->kind, Kind::kType);
  // A step reports a single count, not the 2 of its token.
  EXPECT_EQ(step->count, 1u);
  EXPECT_EQ(script.TakeStep()->kind, Kind::kType);
  EXPECT_EQ(script.TakeStep()->kind, Kind::kWait);
  // One count of the wait is left; taking a key passes over it and the release.
  EXPECT_EQ(script.TakeKey(), KeyForCharacter('c'));
  EXPECT_EQ(script.TakeKey(), KeyForCharacter('x'));
  EXPECT_TRUE(script.Done());
  // A used-up script answers both calls with nothing, so callers may keep asking.
  EXPECT_FALSE(script.TakeKey());
  EXPECT_FALSE(script.TakeStep());
}


}  // namespace
}  // namespace platform::host
