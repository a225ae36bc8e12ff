/*
 * Holds pause, step and speed as state: requests set it, and the host's later calls of StepGoesOn
 * and ApplySpeed carry it out. A null keeper means that nothing is noted.
 */
#include "platform/host/run/time_controls.h"

#include "platform/host/options/options.h"

namespace platform::host {

void TimeControls::TogglePause(RunKeeper* keeper) {
  paused_ = !paused_;
  stepping_ = false;
  // Takes back the target that a step cut short may have left with the pacer.
  pacer_.RunFreelyUntil(0);
  if (keeper) keeper->Note(paused_ ? RunEvent::Kind::kPause : RunEvent::Kind::kResume);
}

void TimeControls::StepOneScanOut(const MachineClock* clock, RunKeeper* keeper) {
  if (!paused_ || !clock || stepping_) return;
  stepping_ = true;
  step_until_ = clock->NextMultipleOf(kScanOutNanoseconds);
  pacer_.RunFreelyUntil(step_until_);
  if (keeper) keeper->Note(RunEvent::Kind::kStep);
}

void TimeControls::ChangeSpeed(double current, int steps) { pending_speed_ = SteppedSpeed(speed(current), steps); }

void TimeControls::ApplySpeed(MachineClock& clock, RunKeeper* keeper) {
  if (!pending_speed_) return;
  // Requests that cancel out, such as one step up and one down, end here without a note.
  if (*pending_speed_ != clock.speed()) {
    clock.SetSpeed(*pending_speed_);
    if (keeper) keeper->Speed(*pending_speed_);
  }
  pending_speed_.reset();
}

bool TimeControls::StepGoesOn(int64_t now, RunKeeper* keeper, bool* ended) {
  if (ended) *ended = false;
  if (!stepping_) return false;
  if (now < step_until_) return true;
  // paused_ stayed true during the step, so clearing this flag alone makes the machine stand
  // again.
  stepping_ = false;
  if (keeper) keeper->Note(RunEvent::Kind::kPause);
  if (ended) *ended = true;
  return false;
}

}  // namespace platform::host
