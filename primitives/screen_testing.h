// What the tests of the primitives share: a machine without a display, raw
// pictures of headless runs, and a comparison of screens that names the
// first pixel that differs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/short_names.h"
#include "tests/support/test_folder.h"
#include "platform/machine/machine.h"
#include "platform/machine/test_host.h"
#include "platform/runtime/runtime.h"

struct TestMachine {
  platform::TestHost host;
  platform::Machine machine{host};
  platform::Runtime rt{machine};
};

// A raw picture: 64000 bytes of video memory, then 256 entries of red, green, blue.
inline constexpr std::size_t kRawBytes = 64000 + 768;

inline uint8_t RawPixel(const std::vector<uint8_t>& raw, int x, int y) {
  return raw.at(static_cast<std::size_t>(320 * y + x));
}

inline Palette RawPalette(const std::vector<uint8_t>& raw) {
  Palette palette;
  for (std::size_t i = 0; i < 256; ++i) {
    const std::size_t at = 64000 + 3 * i;
    palette.entries[i] = {raw.at(at), raw.at(at + 1), raw.at(at + 2)};
  }
  return palette;
}

// "" when the pictures agree, else the first pixel that differs.
inline std::string FirstDifference(const uint8_t* got, const uint8_t* want) {
  for (int offset = 0; offset < 64000; ++offset) {
    if (got[offset] != want[offset]) {
      return "pixel (" + std::to_string(offset % 320) + ", " + std::to_string(offset / 320) +
             ") is " + std::to_string(got[offset]) + ", expected " + std::to_string(want[offset]);
    }
  }
  return "";
}

inline std::string FirstDifference(const Page& got, const Page& want) {
  return FirstDifference(got.bytes, want.bytes);
}
