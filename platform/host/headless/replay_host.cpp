#include "platform/host/headless/replay_host.h"

#include <stdexcept>

#include "platform/host/run/stop_signals.h"
#include "platform/machine/errors.h"
#include "platform/machine/machine.h"

namespace platform::host {

void ReplayHost::Attach(Machine& machine) {
  keyboard_ = &machine.keyboard();
  clock_ = &machine.clock();
}

void ReplayHost::CollectKeys(KeyboardBuffer& buffer, KeyRead read, const Frame& shown, MachineClock& clock) {
  EndRunIfStopSignal();
  if (read == KeyRead::kWait) outputs_.AtWait(shown);
  const bool was_empty = buffer.Empty();
  player_.Enter(clock, {.keyboard = &buffer});
  EndIfOver(clock);
  // A kept wait was answered in its call; past the run's last event, the replay ends as a close does.
  if (read == KeyRead::kWait && buffer.Empty()) {
    if (player_.Done()) throw ProgramClosed{};
    throw std::runtime_error("--replay: the program waits for a key where the run gave none");
  }
  if (read == KeyRead::kPoll) IdleIfNothingChanged(shown, clock, was_empty && buffer.Empty());
}

void ReplayHost::CollectEvents(std::deque<InputEvent>& events, const Frame& shown, MachineClock& clock) {
  EndRunIfStopSignal();
  const std::size_t before = events.size();
  player_.Enter(clock, {.keyboard = keyboard_, .events = &events});
  EndIfOver(clock);
  IdleIfNothingChanged(shown, clock, events.size() == before);
}

void ReplayHost::EndIfOver(const MachineClock& clock) {
  if (!player_.Done()) return;
  if (!ends_at_) ends_at_ = player_.exit_time().value_or(clock.now()) + kScanOutNanoseconds;
  // At the clock's end it stands: nothing can come after.
  if (clock.now() >= *ends_at_ || clock.now() >= MachineClock::kEnd) throw ProgramClosed{};
}

void ReplayHost::IdleIfNothingChanged(const Frame& shown, MachineClock& clock, bool found_nothing) {
  // A look that idles moved the clock in the kept run, which then had an
  // event here (or counted it on a kIdles line): past its last one the program
  // only waits, and the replay ends.
  const bool idles = found_nothing && shown.version == last_look_version_;
  last_look_version_ = shown.version;
  if (!idles) return;
  player_.Idled(clock);
  if (player_.Done()) throw ProgramClosed{};
}

void ReplayHost::Sync(const Frame&, MachineClock& clock) {
  EndRunIfStopSignal();
  player_.Enter(clock, {.keyboard = keyboard_});
  EndIfOver(clock);
}

void ReplayHost::Idle(const Frame&, MachineClock& clock) {
  EndRunIfStopSignal();
  player_.Enter(clock, {.keyboard = keyboard_});
  player_.Idled(clock);
  EndIfOver(clock);
  // Past the run's last event nothing can move the clock on: a program idling there waits for ever.
  if (player_.Done()) throw ProgramClosed{};
}

void ReplayHost::CollectMouse(std::deque<InputEvent>& events) {
  player_.Enter(clock_->now(), {.keyboard = keyboard_, .mouse = &events});
  EndIfOver(*clock_);
}

}  // namespace platform::host
