#include "platform/host/options/outside_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace platform::host {

namespace {

// The length of the UTF-8 sequence of a printable character at `text[at]`,
// 0 for a byte that is not one (a C0 or C1 control, DEL, a broken sequence).
std::size_t PrintableLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  if (lead >= 0x20 && lead < 0x7f) return 1;
  std::size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xc0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3f);
  }
  // Overlong forms, surrogates, code points past Unicode's, and the C1 controls.
  static constexpr uint32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kShortest[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) return 0;
  if (code >= 0x80 && code <= 0x9f) return 0;
  return length;
}

std::string Escaped(uint8_t byte) {
  switch (byte) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case 0x1b: return "\\e";
    default: {
      char text[8];
      std::snprintf(text, sizeof text, "\\x%02x", byte);
      return text;
    }
  }
}

}  // namespace

std::string OutsideText(std::string_view text, std::size_t limit) {
  std::string shown;
  std::size_t characters = 0;  // as shown: an escape counts as its characters
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = PrintableLength(text, at);
    const std::string escape = length == 0 ? Escaped(static_cast<uint8_t>(text[at]))
                               : text[at] == '\\' ? "\\\\"
                                                   : "";
    const std::size_t width = escape.empty() ? 1 : escape.size();
    if (characters + width > limit) break;
    if (escape.empty())
      shown.append(text, at, length);
    else
      shown += escape;
    characters += width;
    at += std::max<std::size_t>(length, 1);  // an escaped byte is one
  }
  if (at < text.size()) shown += "...";
  return shown;
}

}  // namespace platform::host
