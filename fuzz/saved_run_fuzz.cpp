// Saved runs from arbitrary text: the reader either names the line and what is
// wrong in a one-line error of printable text (the outside text in it escaped
// and cut short), or gives a run whose text, written out again, reads back as
// the same text; its events never go back in time nor reach the clock's end.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/host/run/saved_run.h"
#include "platform/machine/machine_clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto run = platform::host::ParseSavedRun(text, error);
  if (!run) {
    fuzz::Check(!error.empty(), "a refused run has no error text");
    if (error.find('\n') != std::string::npos) fuzz::Fail("the error is more than one line: " + error);
    for (char c : error)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) fuzz::Fail("a control character in the error: " + error);
    fuzz::Check(error.size() < 400, "an error line of more than 400 characters");
    return 0;
  }
  platform::host::CallPoint last;
  for (const platform::host::RunEvent& event : run->events) {
    fuzz::Check(event.at.time < platform::MachineClock::kEnd && event.to < platform::MachineClock::kEnd,
                "a time at the clock's end");
    // The program's own exit is at a time after every call, not at a call.
    if (event.kind == platform::host::RunEvent::Kind::kExit) {
      fuzz::Check(event.at.time >= last.time, "an exit before the call it follows");
      continue;
    }
    fuzz::Check(!(event.at < last), "an event before the one it follows");
    last = event.at;
  }
  const std::string written = platform::host::FormatSavedRun(*run);
  std::string again_error;
  auto again = platform::host::ParseSavedRun(written, again_error);
  if (!again) fuzz::Fail("the written run does not read back: " + again_error + "\n" + written);
  if (platform::host::FormatSavedRun(*again) != written) fuzz::Fail("the written run reads back otherwise:\n" + written);
  return 0;
}
