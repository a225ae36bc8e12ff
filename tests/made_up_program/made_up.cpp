// made_up: a graphics screen that waits for a key, added to the collection by a test.
#include "platform/runtime/runtime.h"

void RunMadeUp(platform::Runtime& rt) {
  rt.SetGraphicsMode();
  rt.WaitForKey();
}
