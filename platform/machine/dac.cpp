/*
 * Steps through the palette's 256 entries one colour component at a time. Reading and writing each
 * keep their own index and component counter, so a read in mid-triple does not lose the place of a
 * half-written entry. Both counters stay within 0 to 2.
 */
#include "platform/machine/dac.h"

namespace platform {

const Palette& DefaultPalette() {
  static const Palette palette = [] {
    static constexpr uint8_t kEntries[256][3] = {
#include "platform/machine/default_palette.inc"
    };
    Palette p;
    for (int i = 0; i < 256; ++i) {
      p.entries[i] = Rgb6{kEntries[i][0], kEntries[i][1], kEntries[i][2]};
    }
    return p;
  }();
  return palette;
}

namespace {
uint8_t& Component(Rgb6& entry, uint8_t which) {
  return which == 0 ? entry.red : which == 1 ? entry.green : entry.blue;
}
}  // namespace

void Dac::SetReadIndex(uint8_t index) {
  read_index_ = index;
  read_component_ = 0;
}

void Dac::SetWriteIndex(uint8_t index) {
  write_index_ = index;
  write_component_ = 0;
}

void Dac::WriteData(uint8_t value) {
  Component(palette_.entries[write_index_], write_component_) = value & 63;
  // Counts components, not entries: a full triple adds 3, even when it stores the values already
  // there.
  ++changes_;
  if (++write_component_ == 3) {
    write_component_ = 0;
    ++write_index_;  // 255 wraps to 0
  }
}

uint8_t Dac::ReadData() {
  uint8_t value = Component(palette_.entries[read_index_], read_component_);
  if (++read_component_ == 3) {
    read_component_ = 0;
    ++read_index_;
  }
  return value;
}

}  // namespace platform
