// flipbook: loads D:\Test.bmp, cuts four 16 x 16 frames from its top-left
// corner and plays them at the centre of the screen until a key is pressed.
#include "pictures/flipbook.h"

#include <cstdint>

#include "common/short_names.h"
#include "pagelib/short_names.h"
#include "pictures/screen_bitmap.h"

namespace {

constexpr uint16_t kFrameBytes = 258;  // a 16 x 16 block
constexpr float kSecondsPerDay = 86400;

}  // namespace

float SecondsSince(float t0, float now) {
  float elapsed = now - t0;
  // The timer went past midnight since t0.
  if (elapsed < 0) elapsed = elapsed + kSecondsPerDay;
  return elapsed;
}

void RunFlipbook(platform::Runtime& rt) {
  auto page = MakePage();
  auto frames = MakeBlockBuffer();  // room for eight frames, 258 bytes apart
  auto background = MakeBlockBuffer();

  const int16_t x = 152, y = 92;
  int16_t frame = 0;

  rt.SetGraphicsMode();
  LoadScreenBitmap(rt.machine(), "D:\\Test.bmp");

  for (int16_t k = 0; k <= 3; ++k) {
    GrabBlock(rt.screen(), 16 * k, 0, 16 * k + 15, 15, *frames, kFrameBytes * k);
  }
  GrabBlock(*page, x, y, x + 15, y + 15, *background, 0);

  float t0 = rt.Timer();
  while (true) {
    PutBlockTransparent(*page, x, y, *frames, kFrameBytes * frame);
    CopyPage(*page, rt.screen());
    PutBlock(*page, x, y, *background, 0);

    if (SecondsSince(t0, rt.Timer()) > 0.1f) {
      frame = frame + 1;
      if (frame > 3) frame = 0;
      t0 = rt.Timer();
    }
    if (!rt.ReadKey().empty()) break;
  }
}
