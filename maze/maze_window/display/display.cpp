#include "maze/maze_window/display/display.h"

#include <algorithm>
#include <utility>

#include "platform/forms/files.h"
#include "platform/machine/errors.h"

namespace maze_window {

using platform::forms::Rect;
using platform::forms::Rgb565;
using platform::forms::Surface;

namespace {

// The rows of picture 1 a wall slice shows: 0 to 62.
constexpr int kSliceRows = 63;

}  // namespace

void Display::InitDisplay(platform::forms::Form& form, int width, int height, int bits) {
  (void)form;  // the display belongs to the program's one window
  if (bits != 16) throw platform::RuntimeError("Unsupported display mode", "");
  visible_ = Surface(width, height);
  back_ = Surface(width, height);
  for (Surface& picture : pictures_) picture = Surface();
  picture_count_ = 1;
  open_ = true;
  machine_.ShowSurface(visible_.data(), visible_.width(), visible_.height(), true);
}

bool Display::LoadSurface(std::string_view path, int width, int height) {
  if (picture_count_ > kMaxPictures) return false;
  Surface picture = path.empty() ? Surface(width, height) : platform::forms::LoadPicture(path, width, height);
  pictures_[picture_count_ - 1] = std::move(picture);
  ++picture_count_;
  return true;
}

const Surface* Display::picture(int n) const {
  if (n < 1 || n >= picture_count_) return nullptr;
  return &pictures_[n - 1];
}

void Display::BlitPicture(int n, int x, int y, bool transparent) {
  const Surface* source = picture(n);
  if (source == nullptr) return;
  const Rect whole{0, 0, source->width(), source->height()};
  if (transparent) {
    platform::forms::CopyKeyed(*source, whole, back_, x, y, kColourKey);
  } else {
    platform::forms::Copy(*source, whole, back_, x, y);
  }
}

void Display::BlitSlice(int n, int column, int top, int bottom, int u) {
  (void)n;
  const Surface* wall = picture(1);
  if (wall == nullptr) return;
  platform::forms::CopyStretchedStrip(*wall, u, 0, kSliceRows, back_, column, top, bottom);
}

void Display::FlipScreen() {
  if (!open_) return;
  std::swap(visible_, back_);
  machine_.ShowSurface(visible_.data(), visible_.width(), visible_.height(), true);
}

void Display::CloseDisplay() {
  if (!open_) return;
  machine_.ShowNothing();
  open_ = false;
  visible_ = Surface();
  back_ = Surface();
  for (Surface& picture : pictures_) picture = Surface();
  picture_count_ = 1;
}

void Display::SetFillStyle(int style) { fill_style_ = style; }

void Display::SetFillColor(int red, int green, int blue) { fill_colour_ = Rgb565(red, green, blue); }

void Display::SetForeColor(int red, int green, int blue) { fore_colour_ = Rgb565(red, green, blue); }

void Display::DrawBox(int x1, int y1, int x2, int y2) {
  const Rect box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  if (fill_style_ == 0) platform::forms::FillRect(back_, box, fill_colour_);
  platform::forms::OutlineRect(back_, box, fore_colour_);
}

void Display::DrawLine(int x1, int y1, int x2, int y2) {
  platform::forms::DrawLine(back_, x1, y1, x2, y2, fore_colour_);
}

void Display::DrawText(int x, int y, std::string_view text) {
  platform::forms::DrawText(back_, x, y, text, fore_colour_);
}

}  // namespace maze_window
