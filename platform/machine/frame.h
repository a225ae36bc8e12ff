// What the display shows at a moment: the picture a host puts in its window
// or writes to a file.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/page.h"
#include "common/palette.h"

namespace platform {

enum class FrameKind {
  kText,     // text mode: the host shows a black screen
  kIndexed,  // 320 x 200, one palette index a pixel, through the DAC's palette
  kRgb565,   // a 16-bit surface of width x height (maze_window)
};

// A view of memory the machine owns; valid until the machine changes mode.
struct Frame {
  FrameKind kind = FrameKind::kText;
  const Page* video = nullptr;        // kIndexed: the first 64000 bytes
  const Palette* palette = nullptr;   // kIndexed
  const uint16_t* rgb565 = nullptr;   // kRgb565: width * height values, row by row
  int width = 0;
  int height = 0;
  bool exclusive = false;             // kRgb565: a full-screen display mode, not a form
  std::string_view title{};           // kRgb565 form: its caption, the window's title
  // Changes whenever the picture may have changed (video memory written, the
  // DAC set, a mode switched, a surface shown): equal versions, same picture.
  uint64_t version = 0;
};

}  // namespace platform
