/*
 * Keeps the keys in a ring, so taking one out moves first_ and no stored key.
 */
#include "platform/machine/keyboard.h"

namespace platform {

bool KeyboardBuffer::Push(const Key& key) {
  if (count_ == kCapacity) return false;
  // With first_ at 13 and 4 keys held, the slot is 17 % 15 = 2.
  keys_[(first_ + count_) % kCapacity] = key;
  ++count_;
  return true;
}

std::optional<Key> KeyboardBuffer::Pop() {
  if (count_ == 0) return std::nullopt;
  Key key = keys_[first_];
  first_ = (first_ + 1) % kCapacity;
  --count_;
  return key;
}

}  // namespace platform
