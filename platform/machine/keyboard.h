// The BIOS-like keyboard buffer.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "platform/machine/keys.h"

namespace platform {

// Holds up to 15 keys in the order they were typed; a key typed into a full
// buffer is lost, as on the real machine.
class KeyboardBuffer {
 public:
  static constexpr std::size_t kCapacity = 15;

  bool Push(const Key& key);  // false when the buffer was full
  std::optional<Key> Pop();
  bool Empty() const { return count_ == 0; }
  std::size_t Size() const { return count_; }
  void Clear() { count_ = 0; }

 private:
  std::array<Key, kCapacity> keys_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

}  // namespace platform
