// flipbook's bitmap loader on arbitrary files: whatever the file holds, and
// however short it is, the DAC gets the low 6 bits of the palette bytes at 54
// and the 64000 bytes of the screen come from 1078 on, bottom row first, with
// 0 for every byte past the end; the rest of the video segment is untouched.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "pictures/screen_bitmap.h"
#include "platform/machine/machine.h"
#include "platform/machine/test_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::WriteScratchFile("Test.bmp", data, size);
  auto byte = [&](std::size_t offset) -> uint8_t { return offset < size ? data[offset] : 0; };

  platform::TestHost host;
  platform::Machine machine(host);
  machine.drives().Map('D', fuzz::ScratchFolder());
  machine.SetGraphicsMode();
  constexpr uint8_t kBefore = 0xA5;
  std::memset(machine.video().bytes, kBefore, sizeof machine.video().bytes);

  LoadScreenBitmap(machine, "D:\\Test.bmp");

  const Palette& palette = machine.dac().palette();
  for (int i = 0; i < 256; ++i) {
    const std::size_t at = 54 + 4 * static_cast<std::size_t>(i);
    const Rgb6 expected{static_cast<uint8_t>(byte(at + 2) & 63), static_cast<uint8_t>(byte(at + 1) & 63),
                        static_cast<uint8_t>(byte(at) & 63)};
    if (palette.entries[i] != expected) fuzz::Fail("DAC entry " + std::to_string(i));
  }
  const Page& video = machine.video();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const std::size_t at = 1078 + static_cast<std::size_t>(199 - y) * 320 + x;
      if (video.bytes[320 * y + x] != byte(at)) {
        fuzz::Fail("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")");
      }
    }
  }
  for (std::size_t offset = 64000; offset < sizeof video.bytes; ++offset) {
    fuzz::Check(video.bytes[offset] == kBefore, "video memory past the picture was written");
  }
  return 0;
}
