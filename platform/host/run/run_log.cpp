#include "platform/host/run/run_log.h"

#include <cmath>
#include <stdexcept>

#include "platform/machine/errors.h"

namespace platform::host {

RunEvent& RunKeeper::Add(RunEvent::Kind kind) {
  RunEvent& event = run_.events.emplace_back();
  event.at = counter_.point();
  event.kind = kind;
  return event;
}

SavedRun RunKeeper::SoFar(bool end_here) const {
  SavedRun run = run_;
  if (end_here || closed_) {
    RunEvent end;
    end.at = counter_.point();
    end.kind = RunEvent::Kind::kEnd;
    run.events.push_back(end);
  }
  return run;
}

RunKeeper RunKeeper::KeptOn(SavedRun played) {
  const CallPoint now = played.events.empty() ? CallPoint{} : played.events.back().at;
  while (!played.events.empty() && played.events.back().kind == RunEvent::Kind::kEnd) played.events.pop_back();
  RunKeeper keeper(std::move(played));
  keeper.counter_ = CallCounter::Before(now);
  return keeper;
}

KeptCall::KeptCall(RunKeeper* keeper, const MachineClock& clock, RunEvent::Kind cause)
    : keeper_(keeper), clock_(clock), cause_(cause), entered_(clock.now()), exceptions_(std::uncaught_exceptions()) {
  if (keeper_) keeper_->Enter(entered_);
}

KeptCall::~KeptCall() {
  if (!keeper_) return;
  if (clock_.now() != entered_) keeper_->Moved(cause_, clock_.now());
  if (std::uncaught_exceptions() > exceptions_) keeper_->ClosedHere();
}

void RunPlayer::Play(int64_t now, MachineClock* clock, const CallInput& input) {
  const CallPoint point = counter_.Enter(now);
  for (; next_ < run_.events.size(); ++next_) {
    const RunEvent& event = run_.events[next_];
    if (point < event.at) return;
    if (event.at < point)
      throw std::runtime_error("--replay: the program went another way before the run's event at " +
                               SecondsText(event.at.time) + " s (another build of it, or the file edited)");
    using Kind = RunEvent::Kind;
    switch (event.kind) {
      case Kind::kKey:
        if (input.keyboard) input.keyboard->Push(event.key);
        break;
      case Kind::kEvent:
      case Kind::kMouse: {
        std::deque<InputEvent>* target = event.kind == Kind::kEvent ? input.events : input.mouse;
        if (!target)
          throw std::runtime_error("--replay: the run's event at " + SecondsText(event.at.time) +
                                   " s comes where the program does not look for it");
        target->push_back(event.input);
        break;
      }
      case Kind::kWait:
      case Kind::kIdle:
      case Kind::kCatchUp:
        if (clock) clock->AdvanceTo(event.to);
        break;
      case Kind::kSpeed:
        if (clock) clock->SetSpeed(event.speed);
        break;
      case Kind::kEnd:
        ++next_;
        throw ProgramClosed{};
      case Kind::kPause:
      case Kind::kStep:
      case Kind::kResume:
        break;
    }
  }
}

SavedRun RunPlayer::SoFar() const {
  SavedRun run = run_;
  run.events.resize(next_);
  RunEvent end;
  end.at = counter_.point();
  end.kind = RunEvent::Kind::kEnd;
  run.events.push_back(end);
  return run;
}

double TimerFromClock(double start, const MachineClock& clock) { return std::fmod(start + clock.seconds(), 86400.0); }

SavedRun RunHeader(const std::string& program, const MachineClock& clock, double start) {
  SavedRun run;
  run.program = program;
  run.machine = clock.machine().name;
  run.speed = clock.speed();
  run.start = start;
  return run;
}

}  // namespace platform::host
