// The VGA DAC behind ports 3C7h (read index), 3C8h (write index) and 3C9h (data).
#pragma once

#include <cstdint>

#include "common/short_names.h"

namespace platform {

inline constexpr uint16_t kDacReadIndexPort = 0x3C7;
inline constexpr uint16_t kDacWriteIndexPort = 0x3C8;
inline constexpr uint16_t kDacDataPort = 0x3C9;

// The standard palette of the 320 x 200 x 256 mode.
const Palette& DefaultPalette();

class Dac {
 public:
  Dac() : palette_(DefaultPalette()) {}

  // Port access. Data reads and writes go red, green, blue; after the third
  // component the index moves on to the next entry (255 wraps to 0). A value
  // written keeps its low 6 bits. Setting an index starts a new triple.
  void SetReadIndex(uint8_t index);
  void SetWriteIndex(uint8_t index);
  void WriteData(uint8_t value);
  uint8_t ReadData();

  const Palette& palette() const { return palette_; }
  void LoadDefault() {
    palette_ = DefaultPalette();
    ++changes_;
  }
  void Load(const Palette& palette) {
    palette_ = palette;
    ++changes_;
  }
  // Counts the writes to the palette: while it stays, the palette has not changed.
  uint64_t changes() const { return changes_; }

 private:
  Palette palette_;
  uint8_t read_index_ = 0;
  uint8_t read_component_ = 0;
  uint8_t write_index_ = 0;
  uint8_t write_component_ = 0;
  uint64_t changes_ = 0;
};

}  // namespace platform
