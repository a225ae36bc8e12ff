// Key scripts from arbitrary text: the parser either names the bad token in a
// one-line error or gives tokens that, written out again in canonical form,
// parse to the same tokens; a parsed script is used up step by step exactly
// as its counts say.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/host/options/key_script.h"

namespace {

using platform::Key;
using platform::host::KeyScript;
using platform::host::ScriptToken;

// The script text of a key: its name, else its character.
std::string KeyText(const Key& key) {
  static const char* const kNames[] = {"esc",  "enter", "space", "tab", "backspace", "up", "down", "left",
                                       "right", "home", "end",  "pgup", "pgdn",      "f1", "f2",   "f3",
                                       "f4",   "f5",   "f6",    "f7",  "f8",        "f9", "f10",  "f11", "f12"};
  for (const char* name : kNames) {
    if (platform::KeyForName(name) == key) return name;
  }
  for (char c = 33; c < 127; ++c) {
    if (platform::KeyForCharacter(c) == key) return std::string(1, c);
  }
  fuzz::Check(false, "a parsed key has no script text");
  return {};
}

std::string CanonicalText(const std::vector<ScriptToken>& tokens) {
  std::string text;
  for (const ScriptToken& token : tokens) {
    switch (token.kind) {
      case ScriptToken::Kind::kType: text += KeyText(token.key); break;
      case ScriptToken::Kind::kPress: text += "+" + KeyText(token.key); break;
      case ScriptToken::Kind::kRelease: text += "-" + KeyText(token.key); break;
      case ScriptToken::Kind::kWait: text += "wait:" + std::to_string(token.count); break;
    }
    if (token.kind != ScriptToken::Kind::kWait && token.count != 1) text += "*" + std::to_string(token.count);
    text += ' ';
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto tokens = platform::host::ParseKeyScript(script, error);
  if (!tokens) {
    fuzz::Check(!error.empty(), "a refused script has no error text");
    if (error.find('\n') != std::string::npos) fuzz::Fail("the error is more than one line: " + error);
    return 0;
  }

  uint64_t total = 0;
  uint64_t keys = 0;
  for (const ScriptToken& token : *tokens) {
    fuzz::Check(token.count >= 1 && token.count <= 1'000'000'000, "a token count outside 1 to 10^9");
    total += token.count;
    if (token.kind == ScriptToken::Kind::kType || token.kind == ScriptToken::Kind::kPress) keys += token.count;
  }

  std::string again_error;
  auto again = platform::host::ParseKeyScript(CanonicalText(*tokens), again_error);
  if (!again || *again != *tokens) fuzz::Fail("the canonical text parses differently: " + CanonicalText(*tokens));

  // Used up one step at a time (when that is quick), a script gives exactly
  // as many steps as its counts add up to, then nothing.
  constexpr uint64_t kMaxSteps = 200'000;
  if (total <= kMaxSteps) {
    KeyScript steps(*tokens);
    uint64_t taken = 0;
    while (steps.TakeStep()) ++taken;
    fuzz::Check(taken == total && steps.Done() && !steps.TakeStep(), "steps differ from the counts");
  }
  if (keys <= kMaxSteps) {
    KeyScript typed(*tokens);
    uint64_t taken = 0;
    while (typed.TakeKey()) ++taken;
    fuzz::Check(taken == keys && typed.Done(), "keys taken differ from the typed and pressed counts");
  }
  return 0;
}
