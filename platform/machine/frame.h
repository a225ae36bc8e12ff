// What the display shows at a moment: the picture a host puts in its window
// or writes to a file.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/short_names.h"

namespace platform {

class Beam;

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
  // DAC set, a mode switched, a surface shown): equal versions, same picture
  // in memory (the beam's picture keeps its own count).
  uint64_t version = 0;
  // kIndexed, where a host shows the display's pictures: the beam, whose
  // picture() is what the display shows (Beam::CatchUp to the moment first).
  // Null headless without --record: nothing shows the beam's pictures there.
  // --dump and --shot take video and palette, as they are at that moment.
  Beam* beam = nullptr;
};

}  // namespace platform
