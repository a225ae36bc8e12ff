/*
 * Turns a key script into a queue of keys: the script is parsed into tokens, which a KeyScript
 * then hands out as keys until none is left.
 */
#include "tests/support/test_machine.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/host/options/key_script.h"

std::deque<platform::Key> TypedKeys(std::string_view script) {
  std::string error;
  auto tokens = platform::host::ParseKeyScript(script, error);
  if (!tokens) throw std::invalid_argument(error);
  platform::host::KeyScript keys_of(std::move(*tokens));
  std::deque<platform::Key> keys;
  while (auto key = keys_of.TakeKey()) keys.push_back(*key);
  return keys;
}
