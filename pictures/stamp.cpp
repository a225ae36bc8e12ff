// stamp: a face drawn with the run time, grabbed into a 17 x 17 block and
// stamped 51 times at random places, first opaque ("Blit"), then with colour 0
// transparent ("Blittrans"), with the program's own block routines.
#include "common/random_values.h"
#include "common/short_names.h"
#include "pictures/stamp_blocks.h"
#include "platform/machine/machine.h"
#include "platform/runtime/face.h"
#include "platform/runtime/runtime.h"

namespace {

using BlitRoutine = void (*)(platform::Machine&, int16_t&, int16_t&, BlockBuffer&);

// 51 stamps; x is drawn before y. Round(r * 320) can be 320, off the screen.
void StampFaces(platform::Runtime& rt, BlockBuffer& face, BlitRoutine blit) {
  for (int i = 0; i <= 50; ++i) {
    int16_t x = ScaledRounded(rt.Rnd(), 320);
    int16_t y = ScaledRounded(rt.Rnd(), 199);
    blit(rt.machine(), x, y, face);
  }
}

}  // namespace

void RunStamp(platform::Runtime& rt) {
  // Start: the face, taken as a block. The generator is never seeded.
  auto face = MakeBlockBuffer();  // one 17 x 17 block (291 bytes) at offset 0
  rt.SetGraphicsMode();
  platform::DrawFace(rt);
  int16_t x1 = 0, y1 = 0, x2 = 16, y2 = 16;
  CaptureBlock(rt.machine(), x1, y1, x2, y2, *face);
  rt.WaitForKey();

  // Opaque: the face's colour-0 corners come along. No pixel has colour 1
  // yet, so the fill turns the whole screen, face included, to colour 1.
  rt.FloodFill(0, 0, 1, -1);
  rt.Print("Blit");
  StampFaces(rt, *face, BlitBlock);
  rt.WaitForKey();

  // Transparent, on a fresh background.
  rt.ClearScreen();
  rt.FloodFill(0, 0, 1, -1);
  rt.MoveCursor(1, 1);
  rt.Print("Blittrans");
  StampFaces(rt, *face, BlitBlockTransparent);
  rt.WaitForKey();
}
