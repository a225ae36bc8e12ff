// Key scripts: the keys of a run given on the command line (--keys).
//
//   a A 7 ...      a printable character other than the blank types it
//   esc enter space tab backspace up down left right f1 ... f12
//   TOKEN*N        the token N times
//   +NAME -NAME    press and release a key (for programs that see both)
//   wait:N         N keyboard reads (or event hand-throughs) find nothing
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/keys.h"

namespace platform::host {

struct ScriptToken {
  enum class Kind { kType, kPress, kRelease, kWait };
  Kind kind = Kind::kType;
  Key key;             // kType, kPress, kRelease
  uint32_t count = 1;  // how many times the token is given (wait:N gives N counts)
  friend bool operator==(const ScriptToken&, const ScriptToken&) = default;
};

// Parses a key script; on a bad token returns nothing and sets `error` to a
// one-line reason naming the token.
std::optional<std::vector<ScriptToken>> ParseKeyScript(std::string_view script, std::string& error);

// A parsed script being used up one step at a time.
class KeyScript {
 public:
  KeyScript() = default;
  explicit KeyScript(std::vector<ScriptToken> tokens) : tokens_(std::move(tokens)) {}

  bool Done() const { return next_ >= tokens_.size(); }

  // Takes one step: one count of the next token. Nothing when the script is used up.
  std::optional<ScriptToken> TakeStep();

  // Takes the next key that is typed or pressed, passing over waits and
  // releases. Nothing when no key is left.
  std::optional<Key> TakeKey();

 private:
  std::vector<ScriptToken> tokens_;
  std::size_t next_ = 0;
  uint32_t taken_ = 0;  // counts of tokens_[next_] already taken
};

}  // namespace platform::host
