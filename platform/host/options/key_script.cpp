/*
 * Turns the text of a key script into tokens and hands them out one at a time. ParseKeyScript
 * splits the text at blanks, ParseToken strips the multipliers from the right, and
 * ParseSingleToken reads what is left; the first bad token ends the parse with its error.
 * KeyScript then walks the tokens with an index and a number of counts taken, which TakeStep and
 * TakeKey both move.
 */
#include "platform/host/options/key_script.h"

#include <charconv>

#include "platform/host/options/outside_text.h"

namespace platform::host {

namespace {

// Two factors within this limit multiply to at most 10^18, which fits the uint64_t products in
// ParseToken, and a checked total fits the uint32_t count.
constexpr uint32_t kMaxCount = 1'000'000'000;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A positive count of at most kMaxCount, all digits.
std::optional<uint32_t> ParseCount(std::string_view text) {
  uint32_t value = 0;
  if (text.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes no sign for an unsigned value and stops at the first non-digit, so the end
  // check is what rejects "5x".
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < 1 || value > kMaxCount) return std::nullopt;
  return value;
}

// A single printable character other than the blank, or a key name.
std::optional<Key> ParseKey(std::string_view text) {
  if (text.size() == 1 && text[0] > ' ' && text[0] < 127) return KeyForCharacter(text[0]);
  return KeyForName(text);
}

// A token without a count: a wait, a press or release, or a typed key.
std::optional<ScriptToken> ParseSingleToken(std::string_view text, std::string& error) {
  ScriptToken token;
  if (text.starts_with("wait:")) {
    auto count = ParseCount(text.substr(5));
    if (!count) {
      error = "bad count in key script token " + Quoted(text);
      return std::nullopt;
    }
    token.kind = ScriptToken::Kind::kWait;
    token.count = *count;
    return token;
  }
  // A lone '+' or '-' fails the size test and is typed as a character.
  if (text.size() > 1 && (text[0] == '+' || text[0] == '-')) {
    auto key = ParseKey(text.substr(1));
    if (!key) {
      error = "unknown key " + Quoted(text) + " in key script";
      return std::nullopt;
    }
    token.kind = text[0] == '+' ? ScriptToken::Kind::kPress : ScriptToken::Kind::kRelease;
    token.key = *key;
    return token;
  }
  auto key = ParseKey(text);
  if (!key) {
    error = "unknown key " + Quoted(text) + " in key script";
    return std::nullopt;
  }
  token.key = *key;
  return token;
}

std::optional<ScriptToken> ParseToken(std::string_view text, std::string& error) {
  // TOKEN*N, possibly repeated (a*2*3): each last '*' followed by digits only,
  // with something before it, multiplies the count.
  std::string_view inner = text;
  uint64_t times = 1;
  for (;;) {
    auto star = inner.rfind('*');
    // A star at the front is the key itself: "**2" gives count 2 and leaves "*". A trailing star
    // also ends the loop, so "a*" is refused later as an unknown key.
    if (star == std::string_view::npos || star == 0 || star + 1 >= inner.size()) break;
    auto count = ParseCount(inner.substr(star + 1));
    if (!count) {
      error = "bad count in key script token " + Quoted(text);
      return std::nullopt;
    }
    times *= *count;
    // Checked after each factor, so that the next multiplication cannot overflow.
    if (times > kMaxCount) {
      error = "count too large in key script token " + Quoted(text);
      return std::nullopt;
    }
    inner = inner.substr(0, star);
  }
  auto token = ParseSingleToken(inner, error);
  if (!token) return std::nullopt;
  uint64_t total = uint64_t{token->count} * times;
  if (total > kMaxCount) {
    error = "count too large in key script token " + Quoted(text);
    return std::nullopt;
  }
  token->count = static_cast<uint32_t>(total);
  return token;
}

}  // namespace

std::optional<std::vector<ScriptToken>> ParseKeyScript(std::string_view script, std::string& error) {
  std::vector<ScriptToken> tokens;
  std::size_t at = 0;
  while (at < script.size()) {
    if (IsBlank(script[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < script.size() && !IsBlank(script[end])) ++end;
    auto token = ParseToken(script.substr(at, end - at), error);
    if (!token) return std::nullopt;
    tokens.push_back(*token);
    at = end;
  }
  // An empty or blank script is valid and gives no tokens.
  return tokens;
}

std::optional<ScriptToken> KeyScript::TakeStep() {
  if (Done()) return std::nullopt;
  ScriptToken step = tokens_[next_];
  step.count = 1;
  // With a*2 the first step leaves taken_ at 1 and the second moves on to the next token.
  if (++taken_ >= tokens_[next_].count) {
    ++next_;
    taken_ = 0;
  }
  return step;
}

std::optional<Key> KeyScript::TakeKey() {
  while (!Done()) {
    auto kind = tokens_[next_].kind;
    if (kind == ScriptToken::Kind::kType || kind == ScriptToken::Kind::kPress) return TakeStep()->key;
    ++next_;  // a wait or a release: passed over whole
    // A wait may be partly taken; keeping its count would cost the next token some of its own.
    taken_ = 0;
  }
  return std::nullopt;
}

}  // namespace platform::host
