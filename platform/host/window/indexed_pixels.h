// 256-colour pictures as the 32-bit pixels of the window's texture (ARGB8888).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "common/short_names.h"
#include "platform/machine/beam.h"

namespace platform::host {

using platform::ScannedPicture;

class IndexedPixels {
 public:
  // kTable is plain C++; kAvx2 and kVbmi need those instruction sets, and
  // kBest takes the fastest this processor has. Every method gives the same bytes.
  enum class Method { kBest, kTable, kAvx2, kVbmi };

  // Whether this processor can run the method.
  static bool Available(Method method);

  explicit IndexedPixels(Method method = Method::kBest);

  // The picture rows [first, end).
  struct Rows {
    int first = 0;
    int end = 0;
    bool Empty() const { return first >= end; }
    friend bool operator==(const Rows&, const Rows&) = default;
  };
  static constexpr Rows kAllRows{0, kScreenHeight};

  // The rows to convert so that the pixels written so far show this picture:
  // from the first to the last row that differs from what was converted, all
  // of them after a change of palette or before anything was converted, none
  // when nothing changed.
  Rows Changed(const Page& video, const Palette& palette) const;

  // Writes `rows` of the 320 x 200 picture through the palette into `pixels`
  // (where the first of those rows goes), rows `pitch` bytes apart, and
  // remembers them for Changed(). The colour table is rebuilt only when the
  // palette differs from the last one.
  void Convert(const Page& video, const Palette& palette, Rows rows, void* pixels, int pitch);
  void Convert(const Page& video, const Palette& palette, void* pixels, int pitch) {
    Convert(video, palette, kAllRows, pixels, pitch);
  }
  // Writes all the rows of a scanned picture of more than one palette, each
  // band of rows through its own; the next Changed() gives all rows again.
  void ConvertBands(const ScannedPicture& picture, void* pixels, int pitch);

  // Forgets what was converted, as when the pixels it went into are lost.
  void Forget() { converted_ = false; }

  // The 32-bit pixel of a palette entry: opaque, each 6-bit component c as round(c * 255 / 63).
  static uint32_t PixelOf(const Rgb6& entry);

 private:
  void Rebuild(const Palette& palette);

  Method method_;
  bool built_ = false;
  Palette palette_;
  // Whether every row of `previous_` is in the pixels, through `palette_`.
  bool converted_ = false;
  // A page of its own, aligned as the picture is: comparing and copying rows
  // at the same offset within 4 KiB keeps the loads clear of the stores.
  std::unique_ptr<Page> previous_ = std::make_unique<Page>();
  // The colour table: one 32-bit pixel per palette index.
  alignas(64) std::array<uint32_t, 256> table_{};
  // The same as three byte tables (blue, green, red) for the AVX-512 method.
  alignas(64) std::array<std::array<uint8_t, 256>, 3> planes_{};
};

}  // namespace platform::host
