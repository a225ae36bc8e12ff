// The text font built into the run time: code page 437, 8 x 8 pixels a glyph.
#pragma once

#include <cstdint>

namespace platform {

// kFont8x8[code][row]: the 8 rows of a glyph, top row first, bit 7 the
// leftmost pixel. Codes the font does not cover are blank.
inline constexpr uint8_t kFont8x8[256][8] = {
#include "platform/runtime/font8x8.inc"
};

}  // namespace platform
