// --record: a run's pictures as a GIF. The recording is a host of its own that
// passes every call on to the host that shows the run.
#pragma once

#include <memory>
#include <string>

#include "platform/host/run/session_host.h"
#include "platform/machine/frame.h"
#include "platform/machine/machine_clock.h"

namespace platform::host {

class Recording {
 public:
  virtual ~Recording() = default;
  // The host the machine runs on while it is recorded.
  virtual SessionHost& host() = 0;
  // Takes the picture shown now, writes the file and stops recording; false, `error` set, when not written.
  virtual bool Finish(const Frame& shown, const MachineClock& clock, std::string& error) = 0;
};

// Starts recording what `shown` shows into the GIF file `path`. Throws
// std::runtime_error with a one-line reason when this build writes no GIF.
std::unique_ptr<Recording> StartRecording(SessionHost& shown, const std::string& path);

}  // namespace platform::host
