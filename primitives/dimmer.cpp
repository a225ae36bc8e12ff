// dimmer: 256 boxes in the 256 colours, then the palette faded to black.
#include "primitives/dimmer.h"

#include <cmath>
#include <cstdint>

#include "common/rounding.h"
#include "platform/machine/dac.h"

namespace {

uint8_t PortByte(float value) { return static_cast<uint8_t>(RoundToInt16(value)); }

// One step of a counting loop on the volatile counter.
void CountOn(volatile float& i) { i = i + 1; }

}  // namespace

bool DimOnePass(platform::Runtime& rt) {
  platform::Machine& machine = rt.machine();
  // Volatile, so the empty pause below stays a real count.
  volatile float i = 0;
  float r = 0, g = 0, b = 0, done = 0;

  // Lower the palette; the index is set anew before every entry.
  for (i = 0; i <= 255; CountOn(i)) {
    machine.OutPort(platform::kDacReadIndexPort, PortByte(i));
    r = static_cast<float>(machine.InPort(platform::kDacDataPort)) - 1;
    g = static_cast<float>(machine.InPort(platform::kDacDataPort)) - 1;
    b = static_cast<float>(machine.InPort(platform::kDacDataPort)) - 1;
    if (r < 0) r = 0;
    if (g < 0) g = 0;
    if (b < 0) b = 0;
    machine.OutPort(platform::kDacWriteIndexPort, PortByte(i));
    machine.OutPort(platform::kDacDataPort, PortByte(r));
    machine.OutPort(platform::kDacDataPort, PortByte(g));
    machine.OutPort(platform::kDacDataPort, PortByte(b));
  }

  // The pause: an empty count, each step taking the machine's time.
  for (i = 1; i <= 20000; CountOn(i)) machine.EmptyLoopStep();

  // Test the palette, stopping at the first entry that is not black.
  for (i = 0; i <= 255; CountOn(i)) {
    machine.OutPort(platform::kDacReadIndexPort, PortByte(i));
    r = machine.InPort(platform::kDacDataPort);
    g = machine.InPort(platform::kDacDataPort);
    b = machine.InPort(platform::kDacDataPort);
    if (r != 0 || g != 0 || b != 0) {
      done = 0;
      break;
    }
    done = 1;
  }
  return done == 1;
}

void DimToBlack(platform::Runtime& rt) {
  while (!DimOnePass(rt)) {
  }
}

void RunDimmer(platform::Runtime& rt) {
  rt.SetGraphicsMode();

  // A grid of 16 x 16 boxes, one per colour; each box is 17 x 17 pixels, so
  // its last row and column lie under the next box.
  float c = 0;
  const float step = std::sqrt(256.0f);
  for (float y = 0; y <= 255; y = y + step) {
    for (float x = 0; x <= 255; x = x + step) {
      rt.Box(x, y, x + step, y + step, RoundToInt32(c));
      c = c + 1;
    }
  }
  rt.Print("Bitte taste dr\x81" "cken");
  rt.WaitForKey();

  DimToBlack(rt);

  // Text mode and back: the default palette on a cleared screen.
  rt.SetTextMode();
  rt.SetGraphicsMode();
}
