// The host a run is made with, as the run sequence sees it.
#pragma once

#include <optional>
#include <string>

#include "platform/machine/host.h"
#include "platform/host/run/saved_run.h"
#include "platform/machine/machine.h"

namespace platform::host {

// The machine's Host and what the run sequence needs of it besides.
class SessionHost : public Host {
 public:
  // The machine made on this host, before the program starts.
  virtual void Attach(Machine&) {}
  // After a run-time error: shows the report line on the screen (a window
  // until a key is pressed or it is closed); a headless host shows nothing.
  virtual void ShowError(Machine&, const std::string&) {}
  // The run's events from its start, for --save-run; nothing from a host that keeps none.
  virtual std::optional<SavedRun> KeptRun() const { return std::nullopt; }
  // The program ended by itself (returned, or stopped at a run-time error),
  // not closed: a host that keeps its run notes where (RunKeeper::Exited).
  virtual void EndedByItself(const MachineClock&) {}
};

}  // namespace platform::host
