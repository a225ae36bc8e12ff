// A host for unit tests: keys come from a queue the test fills, the timer is
// virtual (1/64 s a keyboard read, as headless), nothing is shown and nothing
// sleeps. When the queue is used up a read that finds no key throws
// ProgramClosed, as a headless run ends.
#pragma once

#include <deque>
#include <vector>

#include "platform/machine/errors.h"
#include "platform/machine/host.h"

namespace platform {

class TestHost : public Host {
 public:
  std::deque<Key> keys;            // typed one per keyboard read
  std::deque<InputEvent> events;   // handed through one per hand-through
  double seconds = 0;              // the timer
  int syncs = 0;
  int presents = 0;
  int reads = 0;

  void CollectKeys(KeyboardBuffer& buffer, KeyRead, const Frame&, MachineClock&) override {
    ++reads;
    Advance();
    if (keys.empty()) {
      if (buffer.Empty()) throw ProgramClosed{};
      return;
    }
    buffer.Push(keys.front());
    keys.pop_front();
  }
  void CollectEvents(std::deque<InputEvent>& out, const Frame&, MachineClock&) override {
    ++reads;
    Advance();
    if (events.empty()) throw ProgramClosed{};
    out.push_back(events.front());
    events.pop_front();
  }
  void Sync(const Frame&, MachineClock&) override { ++syncs; }
  void Idle(const Frame&, MachineClock&) override {}
  void Present(const Frame&, const MachineClock&) override { ++presents; }
  double SecondsSinceMidnight() override { return seconds; }

 private:
  void Advance() {
    seconds += 1.0 / 64;
    if (seconds >= 86400) seconds -= 86400;
  }
};

}  // namespace platform
