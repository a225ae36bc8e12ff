// The DAC's palette: 256 entries of red, green and blue, 6 bits each.
#pragma once

#include <array>
#include <cstdint>

namespace pagelib {

struct Rgb6 {
  uint8_t red = 0;    // 0 to 63
  uint8_t green = 0;  // 0 to 63
  uint8_t blue = 0;   // 0 to 63

  // Written out rather than defaulted, so that a C++17 user can compile them.
  friend constexpr bool operator==(const Rgb6& a, const Rgb6& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
  }
  friend constexpr bool operator!=(const Rgb6& a, const Rgb6& b) { return !(a == b); }
};

struct Palette {
  std::array<Rgb6, 256> entries{};

  friend bool operator==(const Palette& a, const Palette& b) { return a.entries == b.entries; }
  friend bool operator!=(const Palette& a, const Palette& b) { return !(a == b); }
};

// A 6-bit component as an 8-bit one, as the display shows it: round(c * 255 / 63).
inline constexpr uint8_t Expand6To8(uint8_t component) {
  return static_cast<uint8_t>(((component & 63) * 255 * 2 + 63) / (2 * 63));
}

}  // namespace pagelib
