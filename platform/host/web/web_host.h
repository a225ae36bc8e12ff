// The browser build's host for a program run in the page's canvas: the keys
// the page hands in, the picture drawn into the canvas 70 times a second, and
// the machine's pace kept by yielding to the browser (emscripten_sleep, with
// the module built for Asyncify), so that nothing spins and the page stays live.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "common/short_names.h"
#include "platform/host/formats/picture_outputs.h"
#include "platform/host/run/pacer.h"
#include "platform/host/run/session_host.h"

namespace platform::host {

class WebHost : public SessionHost, private PacedHost {
 public:
  explicit WebHost(PictureOutputs& outputs) : outputs_(outputs) {}

  void Attach(Machine& machine) override;
  void CollectKeys(KeyboardBuffer& buffer, KeyRead read, const Frame& shown, MachineClock& clock) override;
  void CollectEvents(std::deque<InputEvent>& events, const Frame& shown, MachineClock& clock) override;
  void Sync(const Frame& shown, MachineClock& clock) override;
  void Idle(const Frame& shown, MachineClock& clock) override;
  void Present(const Frame& shown, const MachineClock& clock) override;
  double SecondsSinceMidnight() override;

  // From the page: a key typed, a key pressed or released (for the windowed
  // system's events), the way back to the list (the run ends).
  void TypeKey(const Key& key);
  void PushEvent(const InputEvent& event);
  void Close() { closed_ = true; }
  // The page went into the background, or came back: while it is hidden the
  // machine stands still and the page does next to nothing.
  void SetHidden(bool hidden) { hidden_ = hidden; }
  // The page's own keys: Pause stands the machine still as a hidden page
  // does; the speed goes up or down the window's ladder from the next look on.
  void TogglePause() { paused_ = !paused_; }
  void ChangeSpeed(int steps);
  bool paused() const { return paused_; }
  double speed() const;
  // The machine the program runs on, once attached: the page reads it (the
  // panel of its insides, the picture at a moment) and never charges it.
  const Machine* machine() const { return machine_; }

 private:
  static constexpr int64_t kShortestSleep = 4'000'000;  // the browser's timers are no finer
  static constexpr unsigned kKeyWaitSleepMilliseconds = 40;
  static constexpr unsigned kHiddenSleepMilliseconds = 250;

  void Draw(const Frame& frame);
  // Whether the canvas shows these pixels (`width` a row) already; if not,
  // they are taken as the ones drawn.
  bool ShowsAlready(std::vector<uint8_t>& rgba, int width);
  // The pacer's side: the page's clock, the browser's turn until a deadline
  // (or a key or an event), the picture drawn into the canvas.
  int64_t Now(const MachineClock& clock) override;
  void SleepUntil(int64_t deadline, const Frame& shown, MachineClock& clock) override;
  void ScanOut(const Frame& shown, int64_t) override { Draw(shown); }
  // At every call: the page hidden or the run ended, the scan-out when due, the browser's turn to show it.
  void Look(const Frame& shown, MachineClock& clock);
  void ThrowIfClosed() const;
  // Sleeps while the page is hidden or paused; the machine's time then goes on from where it stopped.
  void PauseWhileHidden();
  void ApplySpeed(MachineClock& clock);

  PictureOutputs& outputs_;
  const Machine* machine_ = nullptr;
  KeyboardBuffer* keyboard_ = nullptr;
  std::deque<InputEvent> events_;
  const MachineClock* machine_clock_ = nullptr;
  Pacer pacer_{*this, kShortestSleep};
  uint64_t drawn_version_ = 0; // the picture the canvas shows
  uint64_t drawn_scanned_ = 0; // the beam's picture it shows (its number)
  std::vector<uint8_t> drawn_rgba_;  // and its pixels,
  int drawn_width_ = 0;              // so many a row
  bool closed_ = false;
  bool hidden_ = false;
  bool paused_ = false;
  std::optional<double> pending_speed_;
};

// The host of the program running in the page's canvas; null when none runs.
WebHost* RunningWebHost();

}  // namespace platform::host
