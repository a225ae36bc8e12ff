// For tests: a machine with no display and its run time, whose keyboard
// delivers a key script (the --keys language) one key a read.
#pragma once

#include <deque>
#include <string_view>

#include "platform/machine/keys.h"
#include "platform/machine/machine.h"
#include "platform/machine/test_host.h"
#include "platform/runtime/runtime.h"

// The keys a key script types, in order, as a run's --keys gives them
// (waits and releases give none). Throws std::invalid_argument for a bad script.
std::deque<platform::Key> TypedKeys(std::string_view script);

struct TestMachine {
  platform::TestHost host;
  platform::Machine machine{host};
  platform::Runtime rt{machine};

  explicit TestMachine(std::string_view keys = "") { host.keys = TypedKeys(keys); }
};
