/*
 * Records what reaches the machine at a host's calls, and gives a saved record back at the same
 * calls. When keeping, a KeptCall brackets one host's call: its constructor counts the call on the
 * RunKeeper, and its destructor reports a clock move, with idles in a row merged into one line.
 * When replaying, RunPlayer::Play counts calls the same way and gives out the events stamped with
 * the point it gets. Keeper and player each own a CallCounter, so a replay fits only while the
 * host makes the same calls at the same clock times.
 */
#include "platform/host/run/run_log.h"

#include <cmath>
#include <stdexcept>

#include "platform/host/run/pacer.h"
#include "platform/machine/errors.h"

namespace platform::host {

// Stamps the event with the call last entered. It clears idling_, so Moved has to set that flag
// after calling here, not before. The reference may dangle once another event is added.
RunEvent& RunKeeper::Add(RunEvent::Kind kind) {
  RunEvent& event = run_.events.emplace_back();
  event.at = counter_.point();
  event.kind = kind;
  ++events_in_call_;
  idling_ = false;
  return event;
}

void RunKeeper::Moved(RunEvent::Kind cause, int64_t to) {
  using Kind = RunEvent::Kind;
  const bool idled = cause == Kind::kIdle && events_in_call_ == 0 && to == ScanOutAfter(counter_.point().time);
  if (idled && idling_) {
    // One idle more on the line of those before it.
    RunEvent& line = run_.events.back();
    // The second idle turns the line into a count: calls starts at 1 for the idle already there
    // and is raised below, so three idles in a row leave 3.
    if (line.kind == Kind::kIdle) {
      line.kind = Kind::kIdles;
      line.calls = 1;
      line.to = 0;
    }
    ++line.calls;
    return;
  }
  Add(cause).to = to;
  idling_ = idled;
}

// Works on a copy, so keeping can go on afterwards. A close, or end_here, wins over an exit.
SavedRun RunKeeper::RunSoFar(bool end_here) const {
  SavedRun run = run_;
  if (end_here || closed_) {
    RunEvent end;
    end.at = counter_.point();
    end.kind = RunEvent::Kind::kEnd;
    run.events.push_back(end);
  } else if (exited_at_) {
    RunEvent exit;
    exit.at = {*exited_at_, 0};
    exit.kind = RunEvent::Kind::kExit;
    run.events.push_back(exit);
  }
  return run;
}

RunKeeper RunKeeper::KeepOnFrom(SavedRun played) {
  // Read before the ends are dropped, because the end's point is the call now. A player stopped by
  // the run's own end adds a second one, hence the loop below.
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
  // The count is compared with the one at entry, so a call made while an earlier exception unwinds
  // is not taken for a close.
  if (std::uncaught_exceptions() > exceptions_) keeper_->ClosedHere();
}

RunPlayer::RunPlayer(SavedRun run) : run_(std::move(run)) {
  if (!run_.events.empty() && run_.events.back().kind == RunEvent::Kind::kExit) {
    exit_time_ = run_.events.back().at.time;
    run_.events.pop_back();
  }
}

void RunPlayer::WentAnotherWay(const CallPoint& event) const {
  const std::string why = machine_ && machine_->name != run_.machine
                              ? "a run made on " + run_.machine + ", replayed on " + std::string(machine_->name)
                              : "another build of it, or the file edited";
  throw std::runtime_error("--replay: the program went another way before the run's event at " +
                           SecondsText(event.time) + " s (" + why + ")");
}

void RunPlayer::IdleHere(const CallPoint& point, MachineClock* clock) {
  // A look at the mouse cannot idle: the program is not where the run idled.
  if (!clock) WentAnotherWay(point);
  clock->AdvanceTo(ScanOutAfter(point.time));
}

void RunPlayer::Idled(MachineClock& clock) {
  // The first idle of a kIdles line was its call's, played in Enter.
  if (idles_left_ == 0 || counter_.point() == idles_from_) return;
  --idles_left_;
  IdleHere(counter_.point(), &clock);
}

void RunPlayer::Play(int64_t now, MachineClock* clock, const CallInput& input) {
  if (clock) machine_ = &clock->machine();
  // Fixed before any event moves the clock, so all events stamped with this call play in it.
  const CallPoint point = counter_.Enter(now);
  for (; next_ < run_.events.size(); ++next_) {
    const RunEvent& event = run_.events[next_];
    if (point < event.at) return;
    if (event.at < point || idles_left_ > 0) WentAnotherWay(event.at);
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
      case Kind::kIdles:
        IdleHere(point, clock);
        idles_left_ = event.calls - 1;
        idles_from_ = point;
        break;
      case Kind::kSpeed:
        if (clock) clock->SetSpeed(event.speed);
        break;
      case Kind::kEnd:
        // The throw skips the loop's own step; without this one Done() would stay false.
        ++next_;
        throw ProgramClosed{};
      case Kind::kPause:
      case Kind::kStep:
      case Kind::kResume:
      case Kind::kExit:
        break;
    }
  }
}

SavedRun RunPlayer::RunSoFar() const {
  SavedRun run = run_;
  // Play lets no event pass while idles are owed, so the last one left here is that kIdles line.
  // With calls at 5 and 2 still to come, 3 stay.
  run.events.resize(next_);
  // A kIdles line played in part keeps the calls played.
  if (idles_left_ > 0) run.events.back().calls -= idles_left_;
  RunEvent end;
  end.at = counter_.point();
  end.kind = RunEvent::Kind::kEnd;
  run.events.push_back(end);
  return run;
}

// Wraps at midnight: a start of 86399.5 with the clock at 1 second gives 0.5.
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
