// The browser build's host for a program run in the page's canvas: the keys
// the page hands in, the picture drawn into the canvas 70 times a second, and
// the machine's pace kept by yielding to the browser (emscripten_sleep, with
// the module built for Asyncify), so that nothing spins and the page stays live.
// As a window does, it keeps its run from the start (run_log.h) for the page's
// saved runs and links, and it replays a saved run at the run's own pace, the
// real keyboard reaching no program; at the replay's end the machine stands
// paused there, and going on from there it keeps on the run replayed.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/short_names.h"
#include "platform/host/formats/picture_outputs.h"
#include "platform/host/headless/replay_host.h"
#include "platform/host/run/pacer.h"
#include "platform/host/run/run_log.h"
#include "platform/host/run/session_host.h"
#include "platform/host/run/time_controls.h"

namespace platform::host {

class WebHost : public SessionHost, private PacedHost {
 public:
  // `replay`: a saved run of the program to play back.
  WebHost(PictureOutputs& outputs, std::string program_name, std::optional<SavedRun> replay = std::nullopt);

  void Attach(Machine& machine) override;
  void CollectKeys(KeyboardBuffer& buffer, KeyRead read, const Frame& shown, MachineClock& clock) override;
  void CollectEvents(std::deque<InputEvent>& events, const Frame& shown, MachineClock& clock) override;
  void Sync(const Frame& shown, MachineClock& clock) override;
  void Idle(const Frame& shown, MachineClock& clock) override;
  void CollectMouse(std::deque<InputEvent>& events) override;
  void Present(const Frame& shown, const MachineClock& clock) override;
  double SecondsSinceMidnight() override;
  std::optional<SavedRun> KeptRun() const override;
  void EndedByItself(const MachineClock& clock) override {
    if (keeper_) keeper_->Exited(clock.now());
  }

  // From the page: a key typed, a key pressed or released (for the windowed
  // system's events), the way back to the list (the run ends). While a run
  // is replayed they reach no program.
  void TypeKey(const Key& key);
  void PushEvent(const InputEvent& event);
  void Close() { closed_ = true; }
  // The page went into the background, or came back: while it is hidden the
  // machine stands still and the page does next to nothing.
  void SetHidden(bool hidden) { hidden_ = hidden; }
  // The run's controls, as a window's: Pause stands the machine and its clock
  // still (the page sleeps); while paused, a step lets it run to the next
  // scan-out of its clock and shows that; the speed goes up or down the
  // window's ladder from the next look on (not while a run is replayed).
  void TogglePause() { controls_.TogglePause(keeper()); }
  void StepOneScanOut() { controls_.StepOneScanOut(machine_clock_, keeper()); }
  void ChangeSpeed(int steps);
  // The machine is held still now (paused, not stepping).
  bool held() const { return holding_; }
  bool paused() const { return controls_.paused(); }
  double speed() const;
  enum class Replay { kNone, kPlaying, kEnded };
  Replay replay() const { return replay_ ? Replay::kPlaying : replay_ended_ ? Replay::kEnded : Replay::kNone; }
  // The run from its start up to the host's call now, ended there.
  std::optional<SavedRun> RunSoFar() const;
  // The machine the program runs on, once attached: the page reads it (the
  // panel of its insides, the picture at a moment) and never charges it.
  const Machine* machine() const { return machine_; }
  // Its clock, once attached.
  const MachineClock* clock() const { return machine_clock_; }

 private:
  static constexpr int64_t kShortestSleep = 4'000'000;  // the browser's timers are no finer
  static constexpr unsigned kKeyWaitSleepMilliseconds = 40;
  static constexpr unsigned kHiddenSleepMilliseconds = 250;

  void Draw(const Frame& frame);
  // Whether the canvas shows these pixels (`width` a row) already; if not,
  // they are taken as the ones drawn.
  bool ShowsAlready(std::vector<uint8_t>& rgba, int width);
  // The pacer's side: the page's clock (a replay's is the machine's), the
  // browser's turn until a deadline (or a key or an event), the picture drawn
  // into the canvas (a replay's at its machine time).
  int64_t Now(const MachineClock& clock) override;
  void SleepUntil(int64_t deadline, const Frame& shown, MachineClock& clock) override;
  void ScanOut(const Frame& shown, int64_t time) override;
  // At every call: the pause held, the speed asked for, the run ended, the
  // scan-out when due, the browser's turn to show it.
  void Look(const Frame& shown, MachineClock& clock);
  void ThrowIfClosed() const;
  // Sleeps while the page is hidden or paused (ending a step at its scan-out);
  // the machine's time then goes on from where it stopped.
  void HoldWhilePaused(const Frame& shown);
  RunKeeper* keeper() { return keeper_ ? &*keeper_ : nullptr; }
  // Replaying: the call as the run gives it; false when the run ended in it
  // (the machine is paused there and the call goes on live) or none is replayed.
  template <typename Call>
  bool Replayed(Call call);
  void EndReplay();
  // Replaying: the browser's turn until the page's time of the machine time `time`.
  void SleepUntilDue(int64_t time);

  PictureOutputs& outputs_;
  std::string program_name_;
  const Machine* machine_ = nullptr;
  KeyboardBuffer* keyboard_ = nullptr;
  std::deque<InputEvent> events_;
  const MachineClock* machine_clock_ = nullptr;
  Pacer pacer_{*this, kShortestSleep};
  double start_seconds_ = 0;  // the timer at the clock's 0
  uint64_t drawn_version_ = 0; // the picture the canvas shows
  uint64_t drawn_scanned_ = 0; // the beam's picture it shows (its number)
  std::vector<uint8_t> drawn_rgba_;  // and its pixels,
  int drawn_width_ = 0;              // so many a row
  bool closed_ = false;
  bool hidden_ = false;
  TimeControls controls_{pacer_};
  bool holding_ = false;
  std::optional<RunKeeper> keeper_;     // the run kept, unless replaying
  std::unique_ptr<ReplayHost> replay_;  // the run replayed
  bool replay_ended_ = false;
  int64_t replay_origin_ = 0;           // replaying: the page's time of the clock's 0
};

// The host of the program running in the page's canvas; null when none runs.
WebHost* RunningWebHost();

}  // namespace platform::host
