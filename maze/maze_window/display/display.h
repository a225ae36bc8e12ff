// maze_window's display layer: an exclusive full-screen 16-bit display with a
// visible surface and one back buffer exchanged by a flip, up to ten pictures
// loaded from bitmap files, copies into the back buffer (cut to it), and the
// back buffer's own boxes, lines and texts.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/forms/files.h"
#include "platform/forms/forms.h"
#include "platform/forms/surface.h"
#include "platform/machine/machine.h"

namespace maze_window {

// One wall strip for BlitSlices: back-buffer column, rows top to bottom
// (exclusive), texture column u.
struct WallStrip {
  int column = 0;
  int top = 0;
  int bottom = 0;
  int u = 0;
};

class Display {
 public:
  static constexpr int kMaxPictures = 10;
  // The source colour key of every picture: black.
  static constexpr uint16_t kColourKey = 0;

  explicit Display(platform::Machine& machine) : machine_(machine) {}
  // The machine must not be left showing a surface that is gone (as when a
  // run-time error ends the program): an open display is closed.
  ~Display() { CloseDisplay(); }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // Switches to the width x height display mode (16 bits a pixel; the form is
  // the window that owns the display) and shows it, black; picture count 1.
  void InitDisplay(platform::forms::Form& form, int width, int height, int bits);
  // Loads a bitmap file as the next picture, fitted to width x height (an
  // empty path gives a black picture). False, and nothing loaded, once ten
  // pictures are loaded. A missing or unreadable file is a run-time error.
  bool LoadSurface(std::string_view path, int width, int height);
  // Copies picture n whole to (x, y) of the back buffer; with `transparent`
  // its black pixels are left out.
  void BlitPicture(int n, int x, int y, bool transparent);
  // Stretches column u, rows 0 to 62, of picture 1 over back-buffer column
  // `column`, rows top to bottom (exclusive); see CopyStretchedStrip for how
  // the rows are sampled. `n` is the caller's picture number; the strip always
  // comes from picture 1.
  void BlitSlice(int n, int column, int top, int bottom, int u);
  // Draws the slices as one BlitSlice(n, ...) per slice in the given order
  // would. Slices of neighbouring columns with the same top and bottom are
  // drawn together, row by row.
  void BlitSlices(int n, std::span<const WallStrip> slices);
  // Exchanges the back buffer and the visible surface and shows the new one.
  void FlipScreen();
  // Restores the display (nothing shown) and releases surfaces and pictures.
  void CloseDisplay();

  // The back buffer's drawing state and operations; colours are red, green
  // and blue of 0 to 255.
  void SetFillStyle(int style);  // 0 solid, 1 transparent (boxes not filled)
  void SetFillColor(int red, int green, int blue);
  void SetForeColor(int red, int green, int blue);
  // A box from (x1, y1) to (x2, y2), right and bottom exclusive: its border in
  // the fore colour, the inside filled with the fill colour when the fill style is solid.
  void DrawBox(int x1, int y1, int x2, int y2);
  // A line in the fore colour, without its end point.
  void DrawLine(int x1, int y1, int x2, int y2);
  // Text in the fore colour with its top-left corner at (x, y), no background.
  void DrawText(int x, int y, std::string_view text);

  const platform::forms::Surface& back_buffer() const { return back_; }
  const platform::forms::Surface& visible() const { return visible_; }
  // Picture n (1 to 10), or nothing when it is not loaded.
  const platform::forms::Surface* picture(int n) const;
  int picture_count() const { return picture_count_; }

 private:
  platform::Machine& machine_;
  platform::forms::Surface visible_;
  platform::forms::Surface back_;
  std::array<platform::forms::Surface, kMaxPictures> pictures_;
  int picture_count_ = 1;
  bool open_ = false;
  int fill_style_ = 1;
  uint16_t fill_colour_ = 0;
  uint16_t fore_colour_ = 0;
};

}  // namespace maze_window
