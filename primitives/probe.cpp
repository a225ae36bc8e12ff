// probe: sets one pixel, reads it back from video memory and prints its colour.
#include "primitives/probe.h"

int16_t ReadPixel(platform::Runtime& rt, const int16_t& x, const int16_t& y) {
  platform::Machine& machine = rt.machine();
  machine.SelectVideoSegment();
  // 32-bit, so no product on the screen can overflow.
  const int32_t offset = 320 * static_cast<int32_t>(y) + static_cast<int32_t>(x);
  const uint8_t value = machine.ReadByte(static_cast<uint16_t>(offset));
  machine.SelectDataSegment();
  return value;
}

void RunProbe(platform::Runtime& rt) {
  rt.SetGraphicsMode();
  rt.Pixel(160, 100, 4);
  rt.Print("Der Pixel an der Position (160,100) hat den Farbindex ", platform::LineEnd::kNo);
  const int16_t x = 160;
  const int16_t y = 100;
  rt.PrintNumber(ReadPixel(rt, x, y));
  rt.WaitForKey();
}
