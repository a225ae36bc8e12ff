#include "platform/host/formats/gif_lzw.h"

#include <array>
#include <memory>

namespace platform::host {

namespace {

constexpr int kCodes = 4096;

// The codes in the table: (code of the string, next pixel) to the code of
// the longer string, by open addressing.
class StringTable {
 public:
  StringTable() { Clear(); }
  void Clear() { keys_->fill(kEmpty); }
  // The code of the string `prefix` + `pixel`, or -1.
  int Find(uint32_t key) const {
    for (uint32_t slot = Slot(key);; slot = (slot + 1) & (kSlots - 1)) {
      if ((*keys_)[slot] == key) return (*codes_)[slot];
      if ((*keys_)[slot] == kEmpty) return -1;
    }
  }
  void Add(uint32_t key, int code) {
    uint32_t slot = Slot(key);
    while ((*keys_)[slot] != kEmpty) slot = (slot + 1) & (kSlots - 1);
    (*keys_)[slot] = key;
    (*codes_)[slot] = static_cast<uint16_t>(code);
  }
  static uint32_t Key(int prefix, uint8_t pixel) { return static_cast<uint32_t>(prefix) << 8 | pixel; }

 private:
  static constexpr uint32_t kSlots = 1 << 14;  // four times the codes: short probes
  static constexpr uint32_t kEmpty = 0xFFFFFFFF;
  static uint32_t Slot(uint32_t key) { return (key * 2654435761u) >> (32 - 14); }
  std::unique_ptr<std::array<uint32_t, kSlots>> keys_ = std::make_unique<std::array<uint32_t, kSlots>>();
  std::unique_ptr<std::array<uint16_t, kSlots>> codes_ = std::make_unique<std::array<uint16_t, kSlots>>();
};

// Packs codes into bytes, least significant bit first, and bytes into blocks.
class CodeWriter {
 public:
  void Put(int code, int bits) {
    bits_ |= static_cast<uint64_t>(code) << count_;
    count_ += bits;
    while (count_ >= 8) {
      Byte(static_cast<uint8_t>(bits_));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  std::vector<uint8_t> Finish() {
    if (count_ > 0) Byte(static_cast<uint8_t>(bits_));
    if (!block_.empty()) Flush();
    return std::move(out_);
  }

 private:
  void Byte(uint8_t byte) {
    block_.push_back(byte);
    if (block_.size() == 255) Flush();
  }
  void Flush() {
    out_.push_back(static_cast<uint8_t>(block_.size()));
    out_.insert(out_.end(), block_.begin(), block_.end());
    block_.clear();
  }
  uint64_t bits_ = 0;
  int count_ = 0;
  std::vector<uint8_t> block_;
  std::vector<uint8_t> out_;
};

}  // namespace

std::vector<uint8_t> GifLzw(const std::vector<uint8_t>& pixels, int code_size, FullTable full) {
  const int clear = 1 << code_size;
  const int end = clear + 1;
  CodeWriter writer;
  StringTable table;
  int next = end + 1;      // the code the next new string gets
  int bits = code_size + 1;
  writer.Put(clear, bits);
  if (pixels.empty()) {
    writer.Put(end, bits);
    return writer.Finish();
  }
  int string = pixels[0];  // the code of the longest string matched so far
  for (std::size_t i = 1; i < pixels.size(); ++i) {
    const uint32_t key = StringTable::Key(string, pixels[i]);
    const int longer = table.Find(key);
    if (longer >= 0) {
      string = longer;
      continue;
    }
    writer.Put(string, bits);
    if (next < kCodes) {
      // The decoder reads the next code one bit wider once this one is 2^bits.
      if (next == 1 << bits && bits < 12) ++bits;
      table.Add(key, next++);
      if (next == kCodes && full == FullTable::kClear) {
        writer.Put(clear, bits);
        table.Clear();
        next = end + 1;
        bits = code_size + 1;
      }
    }
    string = pixels[i];
  }
  writer.Put(string, bits);
  writer.Put(end, bits);
  return writer.Finish();
}

}  // namespace platform::host
