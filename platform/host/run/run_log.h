// A run kept as it happens and a saved run played back, at the host's calls.
//
// The machine's input reaches it only inside a host's calls (a look at the keys,
// an event hand-through, a sync, an idle, a look at the mouse), and only there
// does the clock move from outside. So a run is what happened in each call,
// named by the clock's time and the calls before it at that time: played back
// at the same calls, it gives the same machine at every moment.
#pragma once

#include <cstddef>
#include <deque>
#include <exception>
#include <optional>
#include <string>

#include "platform/host/run/saved_run.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/machine_clock.h"

namespace platform::host {

// Counts the host's calls: each is named by the clock's time and how many came before it at that time.
class CallCounter {
 public:
  CallCounter() = default;
  // A counter whose next call entered at `next.time` is `next` (counting on where another left off).
  static CallCounter Before(CallPoint next) {
    CallCounter counter;
    if (next.call > 0) {
      counter.point_ = {next.time, next.call - 1};
      counter.started_ = true;
    }
    return counter;
  }
  CallPoint Enter(int64_t now) {
    point_.call = now == point_.time && started_ ? point_.call + 1 : 0;
    point_.time = now;
    started_ = true;
    return point_;
  }
  const CallPoint& point() const { return point_; }

 private:
  CallPoint point_;
  bool started_ = false;
};

// The events of a run from its start.
class RunKeeper {
 public:
  // `header`: the program, machine, speed and start of the run; its events are kept here.
  explicit RunKeeper(SavedRun header) : run_(std::move(header)) {}
  // `played` ends at the call now, where a replay ended (RunPlayer::RunSoFar):
  // its events are kept, but no end, and the call now, entered again, is the same call.
  static RunKeeper KeepOnFrom(SavedRun played);

  void Enter(int64_t now) {
    counter_.Enter(now);
    events_in_call_ = 0;
  }
  void Key(const Key& key) { Add(RunEvent::Kind::kKey).key = key; }
  void Event(const InputEvent& input) { Add(RunEvent::Kind::kEvent).input = input; }
  void Mouse(const InputEvent& input) { Add(RunEvent::Kind::kMouse).input = input; }
  // The clock moved on from outside to `to` (kWait, kIdle, kCatchUp). Idles
  // to the next scan-out one after another, with nothing else kept between
  // them, are one line (kIdles), so that an idle program adds next to nothing.
  void Moved(RunEvent::Kind cause, int64_t to);
  void Speed(double speed) { Add(RunEvent::Kind::kSpeed).speed = speed; }
  // The idles from here on start a kIdles line of their own.
  void EndIdles() { idling_ = false; }
  void Note(RunEvent::Kind kind) { Add(kind); }
  // The run was closed in the call now.
  void ClosedHere() { closed_ = true; }
  // The program ended by itself, its clock at `time`.
  void Exited(int64_t time) { exited_at_ = time; }

  // With `end_here`, or when it was closed, ended at the call now; when the
  // program ended by itself, with its exit.
  SavedRun RunSoFar(bool end_here = false) const;

 private:
  RunEvent& Add(RunEvent::Kind kind);

  SavedRun run_;
  CallCounter counter_;
  uint32_t events_in_call_ = 0;  // the events of the call now
  bool idling_ = false;          // the last event is an idle to the next scan-out, or a kIdles line
  bool closed_ = false;
  std::optional<int64_t> exited_at_;
};

// One host's call as the keeper sees it (none when `keeper` is null): counted
// at its start; at its end, the clock's move from outside (named `cause`) and,
// when it ends by a throw (the window closed, the script used up, a stop
// signal), the run's end.
class KeptCall {
 public:
  KeptCall(RunKeeper* keeper, const MachineClock& clock, RunEvent::Kind cause);
  ~KeptCall();
  KeptCall(const KeptCall&) = delete;
  KeptCall& operator=(const KeptCall&) = delete;

 private:
  RunKeeper* keeper_;
  const MachineClock& clock_;
  RunEvent::Kind cause_;
  int64_t entered_;
  int exceptions_;
};

// Where a host puts what a saved run gives at a call.
struct CallInput {
  KeyboardBuffer* keyboard = nullptr;
  std::deque<InputEvent>* events = nullptr;  // an event hand-through's
  std::deque<InputEvent>* mouse = nullptr;   // a look at the mouse's
};

// A saved run played back.
class RunPlayer {
 public:
  explicit RunPlayer(SavedRun run);

  // A host's call at the clock's time: gives what the run gave at it (keys,
  // events, the clock's moves and speed). Throws ProgramClosed where the run
  // ended, and std::runtime_error when the program has gone past an event it
  // never reached (it is not the program that made the run, or not the same build).
  void Enter(MachineClock& clock, const CallInput& input) { Play(clock.now(), &clock, input); }
  // The same for a call that cannot move the clock (a look at the mouse).
  void Enter(int64_t now, const CallInput& input) { Play(now, nullptr, input); }

  // The call now was an idle (a look that found nothing while the picture
  // stayed the same, or the program idling): within a kIdles line, the clock
  // moves on to the next scan-out as it did in the kept run.
  void Idled(MachineClock& clock);
  // Whether the run has nothing more to give.
  bool Done() const { return next_ >= run_.events.size() && idles_left_ == 0; }
  // Where the program ended by itself in the kept run (kExit), if it did.
  std::optional<int64_t> exit_time() const { return exit_time_; }
  // Ended at the call now.
  SavedRun RunSoFar() const;
  const SavedRun& run() const { return run_; }

 private:
  void Play(int64_t now, MachineClock* clock, const CallInput& input);
  // The call now idles to the next scan-out, as one of a kIdles line's.
  void IdleHere(const CallPoint& point, MachineClock* clock);
  [[noreturn]] void WentAnotherWay(const CallPoint& event) const;

  SavedRun run_;
  std::optional<int64_t> exit_time_;
  CallCounter counter_;
  std::size_t next_ = 0;
  uint32_t idles_left_ = 0;  // the idles of a kIdles line still to come
  CallPoint idles_from_;     // the call of that line
  const PeriodMachine* machine_ = nullptr;  // the machine replaying, once a call has shown it
};

// The timer of a kept or replayed run: seconds since midnight from `start` at the clock's 0, by the clock.
double TimerFromClock(double start, const MachineClock& clock);

// The header of a run of this program on this clock, from this start.
SavedRun RunHeader(const std::string& program, const MachineClock& clock, double start);

}  // namespace platform::host
