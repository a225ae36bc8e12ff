// The host of a replay without a window (--replay --headless): every key, event
// and move of the clock from the saved run, at the calls where they came;
// nothing sleeps. The timer reads the machine's clock from the run's start.
// The replay ends where the kept input ends: at the run's end, at a look or
// a wait that finds nothing past its last event, and at the latest one
// scan-out after its last event (or after the program's own exit in the run).
#pragma once

#include <optional>

#include "platform/host/formats/picture_outputs.h"
#include "platform/host/run/run_log.h"
#include "platform/host/run/session_host.h"

namespace platform::host {

class ReplayHost : public SessionHost {
 public:
  ReplayHost(SavedRun run, PictureOutputs& outputs) : start_(run.start), player_(std::move(run)), outputs_(outputs) {}

  void Attach(Machine& machine) override;
  void CollectKeys(KeyboardBuffer& buffer, KeyRead read, const Frame& shown, MachineClock& clock) override;
  void CollectEvents(std::deque<InputEvent>& events, const Frame& shown, MachineClock& clock) override;
  void Sync(const Frame&, MachineClock& clock) override;
  void Idle(const Frame&, MachineClock& clock) override;
  void CollectMouse(std::deque<InputEvent>& events) override;
  void Present(const Frame& shown, const MachineClock&) override { outputs_.Presented(shown); }
  double SecondsSinceMidnight() override { return TimerFromClock(start_, *clock_); }
  // As the run was kept: the beam runs, and writers of the screen report row by row.
  bool ShowsPictures() const override { return true; }
  // Ended here (Ctrl+F6 in a window's replay).
  SavedRun RunSoFar() const { return player_.RunSoFar(); }

 private:
  void IdleIfNothingChanged(const Frame& shown, MachineClock& clock, bool found_nothing);
  // Past the run's last event, the replay ends once the clock is a scan-out beyond it.
  void EndIfOver(const MachineClock& clock);

  double start_;
  RunPlayer player_;
  PictureOutputs& outputs_;
  KeyboardBuffer* keyboard_ = nullptr;
  const MachineClock* clock_ = nullptr;
  uint64_t last_look_version_ = 0;
  std::optional<int64_t> ends_at_;  // once the run is done: the clock's time the replay ends at
};

}  // namespace platform::host
