// 256-colour pictures as the 32-bit pixels of the window's texture (ARGB8888).
#pragma once

#include <array>
#include <cstdint>

#include "common/page.h"
#include "common/palette.h"

namespace platform::host {

class IndexedPixels {
 public:
  enum class Method { kBest, kTable, kVector };

  // Whether this processor can run the vector method (AVX-512 VBMI).
  static bool VectorAvailable();

  explicit IndexedPixels(Method method = Method::kBest);

  // Writes the 320 x 200 picture through the palette into `pixels`, rows
  // `pitch` bytes apart. The colour table is rebuilt only when the palette
  // differs from the last one.
  void Convert(const Page& video, const Palette& palette, void* pixels, int pitch);

  // The 32-bit pixel of a palette entry: opaque, each 6-bit component c as round(c * 255 / 63).
  static uint32_t PixelOf(const Rgb6& entry);

 private:
  void Rebuild(const Palette& palette);

  bool vector_;
  bool built_ = false;
  Palette palette_;
  // The colour table: one 32-bit pixel per palette index.
  alignas(64) std::array<uint32_t, 256> table_{};
  // The same as three byte tables (blue, green, red) for the vector method.
  alignas(64) std::array<std::array<uint8_t, 256>, 3> planes_{};
};

}  // namespace platform::host
