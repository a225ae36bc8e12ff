// For tests: raw pictures (the --dump and --shots format) and the first
// difference between two pictures or segments, named so a failure says where.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/short_names.h"

// A raw picture: 64000 bytes of video memory, then 256 entries of red, green, blue.
inline constexpr std::size_t kRawBytes = kPictureBytes + 768;

inline uint8_t RawPixel(const std::vector<uint8_t>& raw, int x, int y) {
  return raw.at(static_cast<std::size_t>(kScreenWidth * y + x));
}

inline Palette RawPalette(const std::vector<uint8_t>& raw) {
  Palette palette;
  for (std::size_t i = 0; i < 256; ++i) {
    const std::size_t at = kPictureBytes + 3 * i;
    palette.entries[i] = {raw.at(at), raw.at(at + 1), raw.at(at + 2)};
  }
  return palette;
}

// The picture as a display shows it: 8-bit red, green, blue a pixel.
inline std::vector<uint8_t> RawRgb(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> rgb;
  rgb.reserve(kPictureBytes * 3);
  for (std::size_t i = 0; i < kPictureBytes; ++i) {
    for (std::size_t c = 0; c < 3; ++c) rgb.push_back(pagelib::Expand6To8(raw.at(kPictureBytes + raw[i] * 3u + c)));
  }
  return rgb;
}

// "" when the first `bytes` bytes agree, else the first that differs, as
// "byte 64010 (x 10, y 200) is 3, expected 5".
inline std::string FirstDifference(const uint8_t* got, const uint8_t* want, std::size_t bytes = kPictureBytes) {
  for (std::size_t offset = 0; offset < bytes; ++offset) {
    if (got[offset] != want[offset]) {
      return "byte " + std::to_string(offset) + " (x " + std::to_string(offset % kScreenWidth) + ", y " +
             std::to_string(offset / kScreenWidth) + ") is " + std::to_string(got[offset]) + ", expected " +
             std::to_string(want[offset]);
    }
  }
  return "";
}

// The whole segments: a page's picture and the tail beyond it.
inline std::string FirstDifference(const Segment& got, const Segment& want) {
  return FirstDifference(got.bytes, want.bytes, kSegmentBytes);
}
