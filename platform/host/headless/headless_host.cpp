#include "platform/host/headless/headless_host.h"

#include "platform/host/run/stop_signals.h"
#include "platform/machine/errors.h"

namespace platform::host {

bool ScriptPoll(KeyScript& script, KeyboardBuffer& buffer) {
  auto step = script.TakeStep();
  if (!step) return false;
  if (step->kind == ScriptToken::Kind::kType || step->kind == ScriptToken::Kind::kPress)
    buffer.Push(step->key);
  return true;
}

bool ScriptWait(KeyScript& script, KeyboardBuffer& buffer) {
  auto key = script.TakeKey();
  if (!key) return false;
  buffer.Push(*key);
  return true;
}

bool ScriptEvents(KeyScript& script, std::deque<InputEvent>& events) {
  auto step = script.TakeStep();
  if (!step) return false;
  using Kind = InputEvent::Kind;
  switch (step->kind) {
    case ScriptToken::Kind::kType:
      events.push_back({Kind::kKeyDown, step->key});
      events.push_back({Kind::kKeyUp, step->key});
      break;
    case ScriptToken::Kind::kPress:
      events.push_back({Kind::kKeyDown, step->key});
      break;
    case ScriptToken::Kind::kRelease:
      events.push_back({Kind::kKeyUp, step->key});
      break;
    case ScriptToken::Kind::kWait:
      break;
  }
  return true;
}

void HeadlessHost::CollectKeys(KeyboardBuffer& buffer, KeyRead read, const Frame& shown, MachineClock& clock) {
  BetweenSteps();
  timer_.Advance();
  if (read == KeyRead::kWait) {
    outputs_.AtWait(shown);
    if (!buffer.Empty()) return;
    if (!ScriptWait(script_, buffer)) throw ProgramClosed{};
    clock.AdvanceTo(clock.now() + kKeyWait);
    return;
  }
  const bool was_empty = buffer.Empty();
  if (!ScriptPoll(script_, buffer)) throw ProgramClosed{};
  pacer_.AfterLook(shown, clock, was_empty && buffer.Empty());
}

void HeadlessHost::CollectEvents(std::deque<InputEvent>& events, const Frame& shown, MachineClock& clock) {
  BetweenSteps();
  timer_.Advance();
  const std::size_t before = events.size();
  if (!ScriptEvents(script_, events)) throw ProgramClosed{};
  pacer_.AfterLook(shown, clock, events.size() == before);
}

void HeadlessHost::BetweenSteps() {
  EndRunIfStopSignal();
  if (between_steps_) between_steps_();
}

}  // namespace platform::host
