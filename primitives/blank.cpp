// blank: the screen in colour 4, then in colour 1.
#include "primitives/blank.h"

void FillScreen(platform::Runtime& rt, const int16_t& colour) {
  platform::Machine& machine = rt.machine();
  machine.SelectVideoSegment();
  // 32-bit counter: it must reach 63999.
  for (int32_t i = 0; i <= 63999; ++i) {
    machine.WriteByte(static_cast<uint16_t>(i), static_cast<uint8_t>(colour & 0xFF));
  }
  machine.SelectDataSegment();
}

void RunBlank(platform::Runtime& rt) {
  rt.SetGraphicsMode();
  const int16_t red = 4;
  FillScreen(rt, red);
  rt.WaitForKey();
  const int16_t blue = 1;
  FillScreen(rt, blue);
  rt.WaitForKey();
}
