// What the machine needs from the world outside it: keys, the time of day, and
// a place to show its picture. The SDL window and the headless host implement it.
#pragma once

#include <deque>

#include "platform/machine/frame.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/keys.h"

namespace platform {

enum class KeyRead {
  kPoll,  // a keyboard read without waiting
  kWait,  // a wait for a key press
};

class Host {
 public:
  virtual ~Host() = default;

  // A keyboard read is happening: move the keys that have arrived into the
  // buffer. With kWait, return only once the buffer holds a key (sleeping, not
  // spinning). Throws ProgramClosed when the window was closed or, headless,
  // when the key script is used up.
  virtual void CollectKeys(KeyboardBuffer& buffer, KeyRead read, const Frame& shown) = 0;

  // An event hand-through of the windowed system: append the key presses,
  // releases and mouse clicks that have arrived. Throws ProgramClosed like CollectKeys.
  virtual void CollectEvents(std::deque<InputEvent>& events, const Frame& shown) = 0;

  // The picture may have changed: show it if a scan-out is due (about 70 a
  // second). Called often; cheap when nothing is due.
  virtual void Refresh(const Frame& shown) = 0;

  // Show this picture now (a flip, a mode switch).
  virtual void Present(const Frame& shown) = 0;

  // Seconds since local midnight.
  virtual double SecondsSinceMidnight() = 0;
};

}  // namespace platform
