/*
 * Sends a bitmap file's palette to the DAC through its ports, then copies the pixels into video
 * memory one byte at a time.
 */
#include "pictures/screen_bitmap.h"

#include <array>
#include <cstdint>

#include "platform/machine/dac.h"
#include "platform/machine/dos_files.h"

void LoadScreenBitmap(platform::Machine& machine, const std::string& dos_path) {
  platform::BinaryFile file = machine.OpenBinary(dos_path);

  // The file gives blue first but the DAC takes red first, so the components are held here between
  // the two loops.
  std::array<uint8_t, 256> red{}, green{}, blue{};
  file.Seek(54);
  for (int i = 0; i < 256; ++i) {
    blue[i] = machine.ReadFileByte(file);
    green[i] = machine.ReadFileByte(file);
    red[i] = machine.ReadFileByte(file);
    machine.ReadFileByte(file);  // reserved
  }
  // As the file holds them: the DAC keeps each value's low 6 bits.
  for (int i = 0; i < 256; ++i) {
    machine.OutPort(platform::kDacWriteIndexPort, static_cast<uint8_t>(i));
    machine.OutPort(platform::kDacDataPort, red[i]);
    machine.OutPort(platform::kDacDataPort, green[i]);
    machine.OutPort(platform::kDacDataPort, blue[i]);
  }

  // The rows are stored bottom up.
  file.Seek(1078);
  // Byte writes go to the selected segment, so this must precede the copy.
  machine.SelectVideoSegment();
  for (int y = 199; y >= 0; --y) {
    for (int x = 0; x <= 319; ++x) {
      machine.WriteByte(static_cast<uint16_t>(320 * y + x), machine.ReadFileByte(file));
    }
  }
  machine.SelectDataSegment();
}
