// The host without a window: keys only from the key script, a virtual timer,
// pictures only into files.
#pragma once

#include <deque>
#include <functional>

#include "platform/host/options/key_script.h"
#include "platform/host/run/pacer.h"
#include "platform/host/run/run_log.h"
#include "platform/host/formats/picture_outputs.h"
#include "platform/host/run/session_host.h"

namespace platform::host {

// The script's share of a read, as both hosts take it. Each returns false
// when the script is used up and nothing was taken; what it gives is kept by `keeper`, if any.
// A read without waiting: one step; a typed or pressed key goes into the buffer.
bool ScriptPoll(KeyScript& script, KeyboardBuffer& buffer, RunKeeper* keeper = nullptr);
// A wait for a key: the next typed or pressed key, passing over waits and releases.
bool ScriptWait(KeyScript& script, KeyboardBuffer& buffer, RunKeeper* keeper = nullptr);
// An event hand-through: one step; a typed key is pressed and released within it.
bool ScriptEvents(KeyScript& script, std::deque<InputEvent>& events, RunKeeper* keeper = nullptr);

// The timer of headless runs: starts at a given second and advances by
// exactly 1/64 s a read, wrapping at midnight.
class VirtualTimer {
 public:
  explicit VirtualTimer(double start) : seconds_(start) {}
  void Advance() {
    seconds_ += 1.0 / 64;
    if (seconds_ >= 86400) seconds_ -= 86400;
  }
  double seconds() const { return seconds_; }

 private:
  double seconds_;
};

// Headless, nothing sleeps and the timer is virtual; the machine's clock still
// runs, so that a recording has the pace of a window: a wait for a key that the
// script answers is taken to last kKeyWait, and a poll or a hand-through that
// finds nothing while the picture stays the same idles until the next scan-out (pacer.h).
// A host that keeps its run (KeepRun, for --save-run) runs as a replay of it
// will: its timer reads the machine's clock, and it shows pictures (the beam runs).
// What happens outside the machine (another process run meanwhile) takes no time.
// A stop signal (stop_signals.h) ends the run at the next of these calls, as the
// script's end does. `between_steps`, if given, is called there too: the
// page's run gives the browser its turn now and then.
class HeadlessHost : public SessionHost {
 public:
  static constexpr int64_t kKeyWait = kNanosecondsPerSecond;

  HeadlessHost(KeyScript script, double start_seconds, PictureOutputs& outputs,
               std::function<void()> between_steps = {})
      : script_(std::move(script)), timer_(start_seconds), start_seconds_(start_seconds), outputs_(outputs),
        between_steps_(std::move(between_steps)) {}

  // Keeps the run of this program from its start (call before the machine is made).
  void KeepRun(std::string program) { kept_program_ = std::move(program); }

  void Attach(Machine& machine) override;
  void CollectKeys(KeyboardBuffer& buffer, KeyRead read, const Frame& shown, MachineClock& clock) override;
  void CollectEvents(std::deque<InputEvent>& events, const Frame& shown, MachineClock& clock) override;
  void Sync(const Frame&, MachineClock& clock) override;
  void Idle(const Frame&, MachineClock& clock) override;
  void CollectMouse(std::deque<InputEvent>& events) override;
  void Present(const Frame& shown, const MachineClock&) override { outputs_.Presented(shown); }
  double SecondsSinceMidnight() override;
  // Only the outputs at waits and at the end are seen, each whole, of video
  // memory as it is: no beam, and writers of the screen report once a call.
  // A kept run shows pictures, as its replay does.
  bool ShowsPictures() const override { return !kept_program_.empty(); }
  std::optional<SavedRun> KeptRun() const override;
  void EndedByItself(const MachineClock& clock) override {
    if (keeper_) keeper_->Exited(clock.now());
  }

 private:
  // At every look at the keys and every sync: a stop signal ends the run here.
  void BetweenSteps();
  RunKeeper* keeper() { return keeper_ ? &*keeper_ : nullptr; }

  KeyScript script_;
  VirtualTimer timer_;
  double start_seconds_;
  std::string kept_program_;
  std::optional<RunKeeper> keeper_;
  const MachineClock* clock_ = nullptr;
  PictureOutputs& outputs_;
  Pacer pacer_;
  std::function<void()> between_steps_;
};

}  // namespace platform::host
