// What the machine needs from the world outside it: keys, the time of day, and
// a place to show its picture. The SDL window and the headless host implement it.
#pragma once

#include <deque>

#include "platform/machine/frame.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/keys.h"
#include "platform/machine/machine_clock.h"

namespace platform {

enum class KeyRead {
  kPoll,  // a keyboard read without waiting
  kWait,  // a wait for a key press
};

// Every call but Present may throw ProgramClosed when the window was closed,
// a stop signal came or, headless, when the key script is used up. A host moves the machine's
// clock on by the time spent waiting outside the machine (a key awaited in a
// window, an idle sleep), so that the clock keeps pace with real time.
class Host {
 public:
  virtual ~Host() = default;

  // A keyboard read is happening: move the keys that have arrived into the
  // buffer. With kWait, return only once the buffer holds a key (sleeping, not
  // spinning). A poll that finds nothing while the picture is unchanged since
  // the last scan-out may sleep until an event or the next scan-out.
  virtual void CollectKeys(KeyboardBuffer& buffer, KeyRead read, const Frame& shown, MachineClock& clock) = 0;

  // An event hand-through of the windowed system: append the key presses,
  // releases and mouse clicks that have arrived. Sleeps like an idle poll.
  virtual void CollectEvents(std::deque<InputEvent>& events, const Frame& shown, MachineClock& clock) = 0;

  // The machine has worked up to the clock's time: scan out what is due and,
  // where the host keeps pace, sleep until real time has caught up. Called
  // about once a millisecond of machine time; cheap when nothing is due.
  virtual void Sync(const Frame& shown, MachineClock& clock) = 0;

  // Nothing to do until an event arrives or the next scan-out is due (a
  // program waiting on something outside the machine): sleep until then.
  virtual void Idle(const Frame& shown, MachineClock& clock) = 0;

  // Show this picture now (a flip, a mode switch). Never throws: it is also
  // called while a program is being taken down.
  virtual void Present(const Frame& shown, const MachineClock& clock) = 0;

  // The mouse of a program that reads the keyboard: append the left button's
  // presses and releases and the wheel's turns that have arrived. None by default.
  virtual void CollectMouse(std::deque<InputEvent>& /*events*/) {}

  // The program's window takes the keyboard focus back (after another
  // program's window had it). Nothing by default.
  virtual void TakeFocus() {}

  // Whether the user has the program's window on the full screen now (chosen
  // at the start or with Alt+Enter). No by default.
  virtual bool FullScreen() const { return false; }

  // Seconds since local midnight.
  virtual double SecondsSinceMidnight() = 0;

  // Whether the host shows the display's pictures as they are made (a window,
  // the page, a recording): then the machine runs the display's beam, and
  // writers of the screen report their work row by row. Yes by default.
  virtual bool ShowsPictures() const { return true; }
};

}  // namespace platform
