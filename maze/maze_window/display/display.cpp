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
// The most neighbouring columns drawn together.
constexpr int kMaxRun = 64;

// Stretches rows 0 to rows - 1 of the source columns us[0..count) over target
// columns first_column.. first_column + count - 1, rows top to bottom
// (exclusive), all of them with the rows of CopyStretchedStrip: target row t
// shows source row (t - top) * rows / (bottom - top), truncated. The row is
// kept as a quotient and remainder and advanced exactly, one target row at a
// time, and only target rows on the surface are visited. A target row that
// shows the same source row as the one above it is a copy of that row. The
// caller has made sure that top < bottom, that the columns and texture columns
// lie on their surfaces and that the source has the rows.
void StretchRun(const Surface& source, int rows, const int* us, int count, Surface& target, int first_column,
                int top, int bottom) {
  const int first = std::max(top, 0);
  const int last = std::min(bottom, target.height());
  if (first >= last) return;
  const int64_t height = static_cast<int64_t>(bottom) - top;
  const int64_t skipped = static_cast<int64_t>(first) - top;  // below 2^32, so the product fits
  int64_t row = skipped * rows / height;
  int64_t rest = skipped * rows % height;
  const int64_t row_step = rows / height;
  const int64_t rest_step = rows % height;
  int64_t row_above = -1;
  for (int t = first; t < last; ++t) {
    uint16_t* out = target.Row(t) + first_column;
    if (row == row_above) {
      const uint16_t* above = out - target.width();
      for (int i = 0; i < count; ++i) out[i] = above[i];
    } else {
      const uint16_t* in = source.Row(static_cast<int>(row));
      for (int i = 0; i < count; ++i) out[i] = in[us[i]];
      row_above = row;
    }
    row += row_step;
    rest += rest_step;
    if (rest >= height) {
      rest -= height;
      ++row;
    }
  }
}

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
  const WallStrip slice{column, top, bottom, u};
  BlitSlices(n, {&slice, 1});
}

void Display::BlitSlices(int n, std::span<const WallStrip> slices) {
  (void)n;
  const Surface* wall = picture(1);
  if (wall == nullptr || wall->height() < kSliceRows) return;
  // A slice draws nothing when it is empty or off the sides of either surface.
  auto drawable = [&](const WallStrip& s) {
    return s.top < s.bottom && s.column >= 0 && s.column < back_.width() && s.u >= 0 && s.u < wall->width();
  };
  int us[kMaxRun];
  std::size_t i = 0;
  while (i < slices.size()) {
    const WallStrip& s = slices[i];
    if (!drawable(s)) {
      ++i;
      continue;
    }
    // The following slices of the next columns with the same rows join it;
    // their columns differ, so drawing them together keeps the result.
    int count = 0;
    us[count++] = s.u;
    while (count < kMaxRun && i + count < slices.size()) {
      const WallStrip& next = slices[i + count];
      if (next.column != s.column + count || next.top != s.top || next.bottom != s.bottom || !drawable(next)) break;
      us[count++] = next.u;
    }
    StretchRun(*wall, kSliceRows, us, count, back_, s.column, s.top, s.bottom);
    i += static_cast<std::size_t>(count);
  }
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
  if (fill_style_ == 0) {
    platform::forms::FillRect(back_, box, fill_colour_);
    if (fill_colour_ == fore_colour_) return;  // the outline would not change the box
  }
  platform::forms::OutlineRect(back_, box, fore_colour_);
}

void Display::DrawLine(int x1, int y1, int x2, int y2) {
  platform::forms::DrawLine(back_, x1, y1, x2, y2, fore_colour_);
}

void Display::DrawText(int x, int y, std::string_view text) {
  platform::forms::DrawText(back_, x, y, text, fore_colour_);
}

}  // namespace maze_window
