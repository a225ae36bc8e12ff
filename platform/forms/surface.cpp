#include "platform/forms/surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform::forms {

namespace {

struct Glyph {
  int advance;
  uint8_t rows[kTextLineHeight];
};

constexpr Glyph kSystemFont[256] = {
#include "platform/forms/system_font.inc"
};

// Cuts a copy of `from` placed at (x, y) to the source and the target; returns
// false when nothing is left. Moves x and y with the cut. Works in 64 bits, so
// any int placement is safe.
bool CutCopy(const Surface& source, Rect& from, const Surface& target, int& x, int& y) {
  int64_t left = from.left, top = from.top, right = from.right, bottom = from.bottom;
  int64_t to_x = x, to_y = y;
  // To the source.
  if (left < 0) { to_x -= left; left = 0; }
  if (top < 0) { to_y -= top; top = 0; }
  right = std::min<int64_t>(right, source.width());
  bottom = std::min<int64_t>(bottom, source.height());
  // To the target.
  if (to_x < 0) { left -= to_x; to_x = 0; }
  if (to_y < 0) { top -= to_y; to_y = 0; }
  right = std::min<int64_t>(right, left + (target.width() - to_x));
  bottom = std::min<int64_t>(bottom, top + (target.height() - to_y));
  if (left >= right || top >= bottom) return false;
  // Everything now lies on both surfaces.
  from = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
  x = static_cast<int>(to_x);
  y = static_cast<int>(to_y);
  return true;
}

template <bool kKeyed>
void CopyRows(const Surface& source, Rect from, Surface& target, int x, int y, uint16_t key) {
  if (!CutCopy(source, from, target, x, y)) return;
  const int width = from.right - from.left;
  for (int row = from.top; row < from.bottom; ++row) {
    const uint16_t* in = source.Row(row) + from.left;
    uint16_t* out = target.Row(y + row - from.top) + x;
    if constexpr (kKeyed) {
      for (int i = 0; i < width; ++i) {
        if (in[i] != key) out[i] = in[i];
      }
    } else {
      std::copy(in, in + width, out);
    }
  }
}

// Sets `count` pixels to the colour: long runs with memset when both bytes of
// the colour are the same (black, white), else four pixels a store.
void FillPixels(uint16_t* out, int count, uint16_t colour) {
  if (count >= 64 && (colour & 0xFF) == (colour >> 8)) {
    std::memset(out, colour & 0xFF, static_cast<std::size_t>(count) * sizeof(uint16_t));
    return;
  }
  const uint64_t four = colour * 0x0001000100010001ULL;
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    std::memcpy(out + i, &four, sizeof four);
    std::memcpy(out + i + 4, &four, sizeof four);
  }
  for (; i + 4 <= count; i += 4) std::memcpy(out + i, &four, sizeof four);
  for (; i < count; ++i) out[i] = colour;
}

}  // namespace

uint16_t Rgb565(int red, int green, int blue) {
  red = std::clamp(red, 0, 255);
  green = std::clamp(green, 0, 255);
  blue = std::clamp(blue, 0, 255);
  return static_cast<uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

Surface::Surface(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_, 0) {}

void Surface::Fill(uint16_t colour) { std::fill(pixels_.begin(), pixels_.end(), colour); }

void Copy(const Surface& source, Rect from, Surface& target, int x, int y) {
  CopyRows<false>(source, from, target, x, y, 0);
}

void CopyKeyed(const Surface& source, Rect from, Surface& target, int x, int y, uint16_t key) {
  CopyRows<true>(source, from, target, x, y, key);
}

void CopyStretchedStrip(const Surface& source, int u, int src_top, int src_bottom,
                        Surface& target, int column, int top, int bottom) {
  if (u < 0 || u >= source.width() || src_top < 0 || src_bottom > source.height() ||
      src_top >= src_bottom || top >= bottom || column < 0 || column >= target.width()) {
    return;
  }
  const int64_t height = static_cast<int64_t>(bottom) - top;
  const int64_t rows = src_bottom - src_top;
  const int first = std::max(top, 0);
  const int last = std::min(bottom, target.height());
  if (first >= last) return;
  const std::size_t stride = static_cast<std::size_t>(target.width());
  const std::size_t source_stride = static_cast<std::size_t>(source.width());
  const uint16_t* strip = source.Row(src_top) + u;
  uint16_t* out = target.Row(first) + column;
  if (height < 65536 && rows < 65536) {
    // The source row as a 32.32 fixed-point position advanced by
    // ceil(rows * 2^32 / height) a target row. Rounding the step up makes it
    // exceed the true step by less than 2^-32, so after fewer than 2^16 rows
    // the position is off by less than 1 / height: it never crosses a whole
    // row early, and its whole part is exactly the quotient above.
    const uint64_t step = ((static_cast<uint64_t>(rows) << 32) + static_cast<uint64_t>(height) - 1) /
                          static_cast<uint64_t>(height);
    uint64_t position = static_cast<uint64_t>(first - top) * step;
    for (int t = first; t < last; ++t) {
      *out = strip[(position >> 32) * source_stride];
      out += stride;
      position += step;
    }
    return;
  }
  for (int t = first; t < last; ++t) {
    const int64_t row = (static_cast<int64_t>(t) - top) * rows / height;
    *out = strip[static_cast<std::size_t>(row) * source_stride];
    out += stride;
  }
}

void FillRect(Surface& target, Rect rect, uint16_t colour) {
  const int left = std::max(rect.left, 0);
  const int top = std::max(rect.top, 0);
  const int right = std::min(rect.right, target.width());
  const int bottom = std::min(rect.bottom, target.height());
  if (left >= right || top >= bottom) return;
  const int count = right - left;
  const std::size_t stride = static_cast<std::size_t>(target.width());
  uint16_t* row = target.Row(top) + left;
  if (count == 1) {  // a box's side
    for (int y = top; y < bottom; ++y, row += stride) *row = colour;
    return;
  }
  for (int y = top; y < bottom; ++y, row += stride) FillPixels(row, count, colour);
}

void OutlineRect(Surface& target, Rect rect, uint16_t colour) {
  if (rect.left >= rect.right || rect.top >= rect.bottom) return;
  FillRect(target, {rect.left, rect.top, rect.right, rect.top + 1}, colour);
  FillRect(target, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, colour);
  FillRect(target, {rect.left, rect.top, rect.left + 1, rect.bottom}, colour);
  FillRect(target, {rect.right - 1, rect.top, rect.right, rect.bottom}, colour);
}

namespace {

using Wide = __int128;  // 32.32 positions of lines between any two int points
constexpr Wide kOne = Wide{1} << 32;

// A line as DrawLine walks it: step i (0 to steps - 1; the end point would be
// step `steps`) moves the major coordinate by one and puts the minor one at
// the floor of start + 1/2 + i * d / steps, kept as a 32.32 fixed-point
// position whose step d / steps is truncated towards zero (the header says
// what that does to exact halves).
struct SurfaceLineWalk {
  bool x_major;
  int64_t steps;
  int64_t major_start, major_step;
  Wide minor_start, minor_step;
  int64_t major_size, minor_size;  // of the surface
};

SurfaceLineWalk WalkOf(const Surface& target, int x1, int y1, int x2, int y2) {
  const int64_t dx = static_cast<int64_t>(x2) - x1;
  const int64_t dy = static_cast<int64_t>(y2) - y1;
  SurfaceLineWalk line{};
  line.x_major = std::abs(dx) >= std::abs(dy);
  line.steps = line.x_major ? std::abs(dx) : std::abs(dy);
  if (line.steps == 0) return line;
  line.major_start = line.x_major ? x1 : y1;
  line.major_step = (line.x_major ? dx : dy) > 0 ? 1 : -1;
  line.minor_step = Wide{line.x_major ? dy : dx} * kOne / line.steps;
  line.minor_start = Wide{line.x_major ? y1 : x1} * kOne + kOne / 2;
  line.major_size = line.x_major ? target.width() : target.height();
  line.minor_size = line.x_major ? target.height() : target.width();
  return line;
}

// The steps [first, last) whose major coordinate lies on the surface.
void StepsOnSurface(const SurfaceLineWalk& line, int64_t& first, int64_t& last) {
  first = 0;
  last = line.steps;
  if (line.major_step > 0) {
    first = std::max<int64_t>(first, -line.major_start);
    last = std::min<int64_t>(last, line.major_size - line.major_start);
  } else {
    first = std::max<int64_t>(first, line.major_start - (line.major_size - 1));
    last = std::min<int64_t>(last, line.major_start + 1);
  }
}

// Steps [first, last) that all lie on the surface: their positions are
// small, and the pixels are walked by strides.
void DrawStepsOnSurface(Surface& target, const SurfaceLineWalk& line, int64_t first, int64_t last, uint16_t colour) {
  const int64_t major_first = line.major_start + first * line.major_step;
  const std::ptrdiff_t major_stride = line.x_major ? line.major_step : line.major_step * target.width();
  const std::ptrdiff_t minor_stride = line.x_major ? target.width() : 1;
  const auto step = static_cast<int64_t>(line.minor_step);
  auto at = static_cast<int64_t>(line.minor_start + first * line.minor_step);
  uint16_t* major = target.data() + (line.x_major ? major_first : major_first * target.width());
  for (int64_t i = first; i < last; ++i) {
    major[(at >> 32) * minor_stride] = colour;
    major += major_stride;
    at += step;
  }
}

// Steps [first, last) some of which leave the surface across the minor axis.
void DrawStepsClipped(Surface& target, const SurfaceLineWalk& line, int64_t first, int64_t last, uint16_t colour) {
  Wide at = line.minor_start + first * line.minor_step;
  for (int64_t i = first; i < last; ++i) {
    const Wide minor = at >> 32;
    if (minor >= 0 && minor < line.minor_size) {
      const int64_t m = line.major_start + i * line.major_step;
      target.Pixel(static_cast<int>(line.x_major ? m : static_cast<int64_t>(minor)),
                   static_cast<int>(line.x_major ? static_cast<int64_t>(minor) : m)) = colour;
    }
    at += line.minor_step;
  }
}

}  // namespace

void DrawLine(Surface& target, int x1, int y1, int x2, int y2, uint16_t colour) {
  const SurfaceLineWalk line = WalkOf(target, x1, y1, x2, y2);
  if (line.steps == 0) return;
  int64_t first = 0, last = 0;
  StepsOnSurface(line, first, last);
  if (first >= last) return;
  // The minor coordinate moves one way only: when the first and last steps
  // lie on the surface, every one between does.
  const Wide minor_first = (line.minor_start + first * line.minor_step) >> 32;
  const Wide minor_last = (line.minor_start + (last - 1) * line.minor_step) >> 32;
  if (minor_first >= 0 && minor_first < line.minor_size && minor_last >= 0 && minor_last < line.minor_size) {
    DrawStepsOnSurface(target, line, first, last, colour);
  } else {
    DrawStepsClipped(target, line, first, last, colour);
  }
}

Surface ScaledNearest(const Surface& source, int width, int height) {
  Surface scaled(width, height);
  if (source.width() == 0 || source.height() == 0) return scaled;
  for (int y = 0; y < scaled.height(); ++y) {
    const int sy = static_cast<int>(static_cast<int64_t>(y) * source.height() / scaled.height());
    for (int x = 0; x < scaled.width(); ++x) {
      const int sx = static_cast<int>(static_cast<int64_t>(x) * source.width() / scaled.width());
      scaled.Pixel(x, y) = source.Pixel(sx, sy);
    }
  }
  return scaled;
}

int TextWidth(std::string_view cp437_text) {
  int width = 0;
  for (char c : cp437_text) width += kSystemFont[static_cast<uint8_t>(c)].advance;
  return width;
}

int DrawText(Surface& target, int x, int y, std::string_view cp437_text, uint16_t colour) {
  const bool rows_on_surface = y > -kTextLineHeight && y < target.height();
  for (std::size_t i = 0; i < cp437_text.size(); ++i) {
    if (!rows_on_surface || x >= target.width()) {
      // Nothing more to draw: the rest only moves x (held to the int range).
      const int64_t end = int64_t{x} + TextWidth(cp437_text.substr(i));
      return static_cast<int>(std::min<int64_t>(end, std::numeric_limits<int>::max()));
    }
    const Glyph& glyph = kSystemFont[static_cast<uint8_t>(cp437_text[i])];
    const bool inside = x >= 0 && y >= 0 && x + 8 <= target.width() && y + kTextLineHeight <= target.height();
    for (int row = 0; row < kTextLineHeight; ++row) {
      const uint8_t bits = glyph.rows[row];
      if (bits == 0) continue;
      if (inside) {
        uint16_t* out = target.Row(y + row) + x;
        for (int col = 0; col < 8; ++col) {
          if (bits & (0x80 >> col)) out[col] = colour;
        }
      } else {
        for (int col = 0; col < 8; ++col) {
          if (bits & (0x80 >> col)) target.Plot(x + col, y + row, colour);
        }
      }
    }
    x += glyph.advance;
  }
  return x;
}

}  // namespace platform::forms
