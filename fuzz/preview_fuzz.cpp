// The gallery's preview loader reading arbitrary files as GIFs: a file is
// either refused with a reason, or becomes pictures that fit the preview box,
// each shown for a time of its own, within the bounds of a preview.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "gallery/preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  constexpr int kBoxWidth = 320;
  constexpr int kBoxHeight = 200;
  const std::string path = fuzz::WriteScratchFile("preview.gif", data, size).string();
  std::string error;
  const auto preview = gallery::Preview::Load(path, kBoxWidth, kBoxHeight, error);
  if (!preview) {
    fuzz::Check(!error.empty(), "refused without a reason");
    return 0;
  }
  fuzz::Check(preview->frame_count() > 0, "a preview without pictures");
  double length = 0;
  for (int i = 0; i < preview->frame_count(); ++i) {
    const platform::forms::Surface& picture = preview->frame(i);
    fuzz::Check(picture.width() > 0 && picture.width() <= kBoxWidth && picture.height() > 0 &&
                    picture.height() <= kBoxHeight,
                "a picture that does not fit the box");
    const double seconds = preview->frame_seconds(i);
    fuzz::Check(std::isfinite(seconds) && seconds >= 0, "a picture shown for no real time");
    if (preview->waits(i) || i == preview->frame_count() - 1)
      fuzz::Check(seconds == gallery::Preview::kHeldSeconds, "a wait or the last not held");
    length += seconds;
  }
  fuzz::Check(std::abs(length - preview->length()) < 1e-6, "the length is not the sum of the pictures' times");
  for (double at : {0.0, preview->length() / 3, preview->length() * 7.5}) {
    const int frame = preview->FrameAt(at);
    fuzz::Check(frame >= 0 && frame < preview->frame_count(), "no picture at a time");
  }
  return 0;
}
