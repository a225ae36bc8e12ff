// The host without a window: keys only from the key script, a virtual timer,
// pictures only into files.
#pragma once

#include <deque>

#include "platform/host/key_script.h"
#include "platform/host/picture_outputs.h"
#include "platform/host/session.h"

namespace platform::host {

// The script's share of a read, as both hosts take it. Each returns false
// when the script is used up and nothing was taken.
// A read without waiting: one step; a typed or pressed key goes into the buffer.
bool ScriptPoll(KeyScript& script, KeyboardBuffer& buffer);
// A wait for a key: the next typed or pressed key, passing over waits and releases.
bool ScriptWait(KeyScript& script, KeyboardBuffer& buffer);
// An event hand-through: one step; a typed key is pressed and released within it.
bool ScriptEvents(KeyScript& script, std::deque<InputEvent>& events);

// The timer of headless runs: starts at a given second and advances by
// exactly 1/64 s a read, wrapping at midnight.
class VirtualTimer {
 public:
  explicit VirtualTimer(double start) : seconds_(start) {}
  void Advance() {
    seconds_ += 1.0 / 64;
    if (seconds_ >= 86400) seconds_ -= 86400;
  }
  double seconds() const { return seconds_; }

 private:
  double seconds_;
};

class HeadlessHost : public SessionHost {
 public:
  HeadlessHost(KeyScript script, double start_seconds, PictureOutputs& outputs)
      : script_(std::move(script)), timer_(start_seconds), outputs_(outputs) {}

  void CollectKeys(KeyboardBuffer& buffer, KeyRead read, const Frame& shown) override;
  void CollectEvents(std::deque<InputEvent>& events, const Frame& shown) override;
  void Refresh(const Frame&) override {}
  void Present(const Frame&) override {}
  double SecondsSinceMidnight() override { return timer_.seconds(); }

 private:
  KeyScript script_;
  VirtualTimer timer_;
  PictureOutputs& outputs_;
};

}  // namespace platform::host
