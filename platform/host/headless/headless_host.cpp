/*
 * Answers a program's calls for keys and events from a key script, moving a virtual timer and the
 * machine's clock instead of sleeping. A collecting call first gives a stop signal its chance,
 * then advances the timer, then takes from the script; a script with nothing left ends the run by
 * throwing ProgramClosed. When the run is kept, whatever the script hands over goes to the
 * RunKeeper as well, in the same order.
 */
#include "platform/host/headless/headless_host.h"

#include "platform/host/run/stop_signals.h"
#include "platform/machine/errors.h"
#include "platform/machine/machine.h"

namespace platform::host {

namespace {

void PushKept(KeyboardBuffer& buffer, const Key& key, RunKeeper* keeper) {
  buffer.Push(key);
  if (keeper) keeper->Key(key);
}

void AddKept(std::deque<InputEvent>& events, const InputEvent& event, RunKeeper* keeper) {
  events.push_back(event);
  if (keeper) keeper->Event(event);
}

}  // namespace

// A wait or release step puts nothing into the buffer but still returns true: false would make the
// caller end the run.
bool ScriptPoll(KeyScript& script, KeyboardBuffer& buffer, RunKeeper* keeper) {
  auto step = script.TakeStep();
  if (!step) return false;
  if (step->kind == ScriptToken::Kind::kType || step->kind == ScriptToken::Kind::kPress)
    PushKept(buffer, step->key, keeper);
  return true;
}

bool ScriptWait(KeyScript& script, KeyboardBuffer& buffer, RunKeeper* keeper) {
  auto key = script.TakeKey();
  if (!key) return false;
  PushKept(buffer, *key, keeper);
  return true;
}

bool ScriptEvents(KeyScript& script, std::deque<InputEvent>& events, RunKeeper* keeper) {
  auto step = script.TakeStep();
  if (!step) return false;
  using Kind = InputEvent::Kind;
  switch (step->kind) {
    case ScriptToken::Kind::kType:
      AddKept(events, {Kind::kKeyDown, step->key}, keeper);
      AddKept(events, {Kind::kKeyUp, step->key}, keeper);
      break;
    case ScriptToken::Kind::kPress:
      AddKept(events, {Kind::kKeyDown, step->key}, keeper);
      break;
    case ScriptToken::Kind::kRelease:
      AddKept(events, {Kind::kKeyUp, step->key}, keeper);
      break;
    case ScriptToken::Kind::kWait:
      break;
  }
  return true;
}

// The clock and the keeper are set together, so code that finds a keeper may use clock_ without a
// check. KeepRun has no effect after this point.
void HeadlessHost::Attach(Machine& machine) {
  clock_ = &machine.clock();
  if (!kept_program_.empty()) keeper_.emplace(RunHeader(kept_program_, *clock_, start_seconds_));
}

void HeadlessHost::CollectKeys(KeyboardBuffer& buffer, KeyRead read, const Frame& shown, MachineClock& clock) {
  // Lives until the call returns or throws, so it spans the stop check, the script and any move of
  // the clock.
  KeptCall call(keeper(), clock, read == KeyRead::kWait ? RunEvent::Kind::kWait : RunEvent::Kind::kIdle);
  BetweenSteps();
  timer_.Advance();
  if (read == KeyRead::kWait) {
    // Comes before the script is asked, so a wait that finds the script used up still gets its
    // shot.
    outputs_.AtWait(shown);
    // A key left in the buffer answers the wait: no script step is used and the clock stays,
    // though the timer has moved.
    if (!buffer.Empty()) return;
    if (!ScriptWait(script_, buffer, keeper())) throw ProgramClosed{};
    clock.AdvanceTo(clock.now() + kKeyWait);
    return;
  }
  // Noted before the poll, because a key that was already there counts as something found; the
  // pacer may idle only if the buffer was empty and still is.
  const bool was_empty = buffer.Empty();
  if (!ScriptPoll(script_, buffer, keeper())) throw ProgramClosed{};
  pacer_.IdleIfNothingChanged(shown, clock, was_empty && buffer.Empty());
}

void HeadlessHost::CollectEvents(std::deque<InputEvent>& events, const Frame& shown, MachineClock& clock) {
  KeptCall call(keeper(), clock, RunEvent::Kind::kIdle);
  BetweenSteps();
  timer_.Advance();
  // The queue may already hold events, so growth, not emptiness, tells whether this step gave one.
  const std::size_t before = events.size();
  if (!ScriptEvents(script_, events, keeper())) throw ProgramClosed{};
  pacer_.IdleIfNothingChanged(shown, clock, events.size() == before);
}

void HeadlessHost::Sync(const Frame&, MachineClock& clock) {
  KeptCall call(keeper(), clock, RunEvent::Kind::kCatchUp);
  BetweenSteps();
}

void HeadlessHost::Idle(const Frame&, MachineClock& clock) {
  KeptCall call(keeper(), clock, RunEvent::Kind::kIdle);
  BetweenSteps();
  // Time outside the machine (another process runs) is none here; a replay
  // idles to the next scan-out at this call, so it is no idle of a kIdles line.
  if (keeper_) keeper_->EndIdles();
}

void HeadlessHost::CollectMouse(std::deque<InputEvent>&) {
  if (keeper_) keeper_->Enter(clock_->now());
}

double HeadlessHost::SecondsSinceMidnight() {
  return keeper_ ? TimerFromClock(start_seconds_, *clock_) : timer_.seconds();
}

std::optional<SavedRun> HeadlessHost::KeptRun() const {
  if (!keeper_) return std::nullopt;
  return keeper_->RunSoFar();
}

void HeadlessHost::BetweenSteps() {
  EndRunIfStopSignal();
  if (between_steps_) between_steps_();
}

}  // namespace platform::host
