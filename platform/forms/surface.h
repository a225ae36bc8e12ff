// 16-bit (RGB565) pictures of the windowed system and what can be drawn on
// them: copies (opaque or with a colour key), the stretched one-pixel strip,
// boxes, lines and texts. Everything is cut to the target surface, and copies
// also to the source, so no call can touch a pixel outside either.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::forms {

// A colour from red, green and blue of 0 to 255 (values outside are clamped).
uint16_t Rgb565(int red, int green, int blue);

// A rectangle; right and bottom are exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

class Surface {
 public:
  Surface() = default;
  // A black surface; a negative size counts as 0.
  Surface(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  uint16_t* data() { return pixels_.data(); }
  const uint16_t* data() const { return pixels_.data(); }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // Unchecked: (x, y) must lie on the surface.
  uint16_t Pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  uint16_t& Pixel(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  // Unchecked: row y must lie on the surface.
  const uint16_t* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  uint16_t* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  // Sets the pixel if it lies on the surface.
  void Plot(int x, int y, uint16_t colour) {
    if (Contains(x, y)) Pixel(x, y) = colour;
  }
  void Fill(uint16_t colour);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint16_t> pixels_;
};

// Copies the rectangle `from` of `source` to `target` with its top-left corner
// at (x, y), every pixel as it is.
void Copy(const Surface& source, Rect from, Surface& target, int x, int y);
// The same, but pixels of the colour `key` are not copied.
void CopyKeyed(const Surface& source, Rect from, Surface& target, int x, int y, uint16_t key);

// Stretches the one-pixel-wide strip of `source` at column `u`, rows src_top to
// src_bottom (exclusive), over the target column `column`, rows top to bottom
// (exclusive). Target row t shows source row
//   src_top + (t - top) * (src_bottom - src_top) / (bottom - top)
// computed in 64-bit integers (truncating), so the strip's rows are spread
// evenly and the first target row always shows the first source row. Only the
// target rows on the surface are visited, however tall or far off the strip
// is. Nothing is drawn when the strip is empty or lies outside the source.
void CopyStretchedStrip(const Surface& source, int u, int src_top, int src_bottom,
                        Surface& target, int column, int top, int bottom);

// Fills the rectangle (cut to the surface).
void FillRect(Surface& target, Rect rect, uint16_t colour);
// The one-pixel border just inside the rectangle: columns left and right - 1,
// rows top and bottom - 1.
void OutlineRect(Surface& target, Rect rect, uint16_t colour);
// A line from (x1, y1) to (x2, y2) without its end point: one pixel for each
// step along the longer axis (x when both are as long), the other, minor
// coordinate at the pixel nearest to the ideal line; nothing when both points
// are the same. The minor coordinate is held in 32.32 fixed point and moved
// by a step truncated towards zero, which decides exact halves: where the
// minor coordinate falls, a half goes up; where it grows, a half goes down,
// to the start point's side, unless the slope in lowest terms has a power
// of two as its denominator (1/2, 3/4, 3/8: the step is exact), where a half
// goes up. So (0, 0) to (1, 6) plots x = 0 on row 3, and (1, 6) to (0, 0)
// plots x = 1.
// Lines of up to 46340 steps put every other position on its nearest pixel;
// on longer ones the truncation can leave one a pixel towards the start's side.
void DrawLine(Surface& target, int x1, int y1, int x2, int y2, uint16_t colour);

// Fits a picture to another size by nearest-neighbour sampling: target pixel
// (x, y) is source pixel (x * source width / width, y * source height / height).
Surface ScaledNearest(const Surface& source, int width, int height);

// The system font: code page 437 bytes, 16 pixels a line, proportional widths.
inline constexpr int kTextLineHeight = 16;
// The width in pixels of the text in the system font.
int TextWidth(std::string_view cp437_text);
// Draws the text's set pixels with its top-left corner at (x, y) (no background);
// returns the x after the last glyph.
int DrawText(Surface& target, int x, int y, std::string_view cp437_text, uint16_t colour);

}  // namespace platform::forms
