// Text from outside the program (a file's line, an option's value, a name in a
// saved run) as an error line quotes it: at most `limit` characters as shown, control
// characters, newlines and bytes that are not UTF-8 shown escaped (\n, \t,
// \e, \x00), so that the line stays one line and never drives the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::host {

inline constexpr std::size_t kQuotedLimit = 100;

// The text shown safely; "..." follows where it was cut.
std::string OutsideText(std::string_view text, std::size_t limit = kQuotedLimit);

// The same between single quotes: 'text'.
inline std::string Quoted(std::string_view text, std::size_t limit = kQuotedLimit) {
  return "'" + OutsideText(text, limit) + "'";
}

}  // namespace platform::host
