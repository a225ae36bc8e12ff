// The user's hold on a run's time, the same in a window and in the page:
// pause and resume, one scan-out at a time while paused, and the speed up or
// down the ladder from the host's next look on. Each change is noted in the
// run kept, if one is (a replay keeps none and takes no speed but its own).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/host/run/pacer.h"
#include "platform/host/run/run_log.h"
#include "platform/machine/machine_clock.h"

namespace platform::host {

class TimeControls {
 public:
  explicit TimeControls(Pacer& pacer) : pacer_(pacer) {}

  void TogglePause(RunKeeper* keeper);
  // Paused where the host stopped by itself (a replay at its end); nothing is noted.
  void Pause() { paused_ = true; }
  // While paused: the machine runs on to the next scan-out, then stands again.
  void StepOneScanOut(const MachineClock* clock, RunKeeper* keeper);
  // `current` is the speed now (the clock's, or the options' before there is a machine).
  void ChangeSpeed(double current, int steps);
  // The speed changed, at a look of the host.
  void ApplySpeed(MachineClock& clock, RunKeeper* keeper);

  // Whether a step is on its way to its scan-out at `now`. A step that has got
  // there ends here, noted as a pause, and `ended` says so.
  bool StepGoesOn(int64_t now, RunKeeper* keeper, bool* ended = nullptr);

  bool paused() const { return paused_; }
  bool stepping() const { return stepping_; }
  // The speed as it will be from the next look on.
  double speed(double current) const { return pending_speed_ ? *pending_speed_ : current; }

 private:
  Pacer& pacer_;
  bool paused_ = false;
  bool stepping_ = false;
  int64_t step_until_ = 0;
  std::optional<double> pending_speed_;
};

}  // namespace platform::host
