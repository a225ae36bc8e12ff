// stamp's block routines, one byte access at a time.
#include "pictures/stamp_blocks.h"

namespace {

constexpr int32_t kRowBytes = 320;

// The byte a 32-bit running offset addresses: its low 16 bits.
uint16_t Address(int32_t offset) { return static_cast<uint16_t>(offset); }

// BlitBlock and BlitBlockTransparent. The position (xx, yy) is kept apart from
// the screen offset q, so a pixel is written only inside the screen and q is
// then yy * 320 + xx, at most 63999.
void Blit(platform::Machine& machine, int16_t x, int16_t y, BlockBuffer& segment,
          bool transparent) {
  int32_t p = 0;
  machine.SelectSegment(segment);
  const int32_t w = machine.ReadByte(Address(p));
  p = p + 1;
  const int32_t h = machine.ReadByte(Address(p));
  p = p + 1;
  machine.SelectDataSegment();

  int32_t q = kRowBytes * y + x;
  int32_t xx = x;
  int32_t yy = y;
  for (int32_t i = 1; i <= h; ++i) {
    for (int32_t j = 1; j <= w; ++j) {
      if (!(xx > 319 || xx < 0 || yy > 199 || yy < 0)) {
        machine.SelectSegment(segment);
        const uint8_t c = machine.ReadByte(Address(p));
        if (!transparent || c != 0) {
          machine.SelectVideoSegment();
          machine.WriteByte(Address(q), c);
        }
        machine.SelectDataSegment();
      }
      p = p + 1;
      q = q + 1;
      xx = xx + 1;
    }
    q = q + kRowBytes - w;
    yy = yy + 1;
    xx = xx - w;
  }
}

}  // namespace

void CaptureBlock(platform::Machine& machine, int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2,
                  BlockBuffer& segment) {
  const uint8_t w = static_cast<uint8_t>(int32_t{x2} - x1 + 1);
  const uint8_t h = static_cast<uint8_t>(int32_t{y2} - y1 + 1);
  machine.SelectSegment(segment);
  machine.WriteByte(0, w);
  machine.WriteByte(1, h);
  int32_t p = 2;
  machine.SelectDataSegment();

  int32_t q = kRowBytes * y1 + x1;
  for (int32_t row = 0; row < h; ++row) {
    for (int32_t column = 0; column < w; ++column) {
      machine.SelectVideoSegment();
      const uint8_t c = machine.ReadByte(Address(q));
      machine.SelectSegment(segment);
      machine.WriteByte(Address(p), c);
      machine.SelectDataSegment();
      p = p + 1;
      q = q + 1;
    }
    q = q + kRowBytes - w;
  }
}

void BlitBlock(platform::Machine& machine, int16_t& x, int16_t& y, BlockBuffer& segment) {
  Blit(machine, x, y, segment, false);
}

void BlitBlockTransparent(platform::Machine& machine, int16_t& x, int16_t& y,
                          BlockBuffer& segment) {
  Blit(machine, x, y, segment, true);
}
