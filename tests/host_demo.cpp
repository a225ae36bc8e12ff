// The machine's demonstration program: colour bars, the palette, a caption,
// then every key typed echoed on the screen until Escape. F1 shows the first
// line of D:\HOSTDEMO.TXT.
#include <string>

#include "platform/runtime/runtime.h"

namespace {

// The name of an extended key (0 and a scan code) as it is echoed.
std::string ExtendedKeyName(uint8_t scan) {
  switch (scan) {
    case 0x48: return "[Up]";
    case 0x50: return "[Down]";
    case 0x4B: return "[Left]";
    case 0x4D: return "[Right]";
    case 0x85: return "[F11]";
    case 0x86: return "[F12]";
    default: break;
  }
  if (scan >= 0x3B && scan <= 0x44) return "[F" + std::to_string(scan - 0x3A) + "]";
  return "[" + std::to_string(scan) + "]";
}

void ShowFileLine(platform::Runtime& runtime) {
  platform::BinaryFile file = runtime.machine().OpenBinary("D:\\HOSTDEMO.TXT");
  std::string line;
  while (!file.eof()) {
    char c = static_cast<char>(file.ReadByte());
    if (c == '\r' || c == '\n') break;
    line += c;
  }
  runtime.Print(line);
}

}  // namespace

void RunHostDemo(platform::Runtime& runtime) {
  runtime.SetGraphicsMode();
  // The sixteen standard colours and the grey ramp as bars, every colour of the palette below.
  for (int colour = 0; colour < 32; ++colour)
    runtime.Box(static_cast<float>(colour * 10), 0, static_cast<float>(colour * 10 + 9), 59, colour);
  for (int colour = 0; colour < 256; ++colour)
    runtime.Line(static_cast<float>(32 + colour), 62, static_cast<float>(32 + colour), 77, colour);
  runtime.MoveCursor(12, 1);
  runtime.Print("host_demo: type keys, Esc ends.");
  runtime.MoveCursor(14, 1);
  for (;;) {
    std::string key = runtime.WaitForKey();
    if (key == "\x1b") break;
    if (key.size() == 2 && key[1] == 0x3B) {
      runtime.Print("");
      ShowFileLine(runtime);
    } else if (key.size() == 2) {
      runtime.Print(ExtendedKeyName(static_cast<uint8_t>(key[1])), platform::LineEnd::kNo);
    } else if (key == "\r") {
      runtime.Print("");
    } else {
      runtime.Print(key, platform::LineEnd::kNo);
    }
  }
}
