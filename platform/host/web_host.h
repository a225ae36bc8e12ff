// The browser build's host for a program run in the page's canvas: the keys
// the page hands in, the picture drawn into the canvas 70 times a second, and
// the machine's pace kept by yielding to the browser (emscripten_sleep, with
// the module built for Asyncify), so that nothing spins and the page stays live.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "common/palette.h"
#include "platform/host/picture_outputs.h"
#include "platform/host/session.h"

namespace platform::host {

class WebHost : public SessionHost {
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

 private:
  static constexpr double kScanOutMilliseconds = 1000.0 / 70;
  static constexpr double kMaxLagMilliseconds = 50;
  static constexpr unsigned kKeyWaitSleepMilliseconds = 40;
  static constexpr unsigned kHiddenSleepMilliseconds = 250;

  double MachineMilliseconds(const MachineClock& clock) const;
  void Draw(const Frame& frame);
  // Whether the canvas shows these pixels (`width` a row) already; if not,
  // they are taken as the ones drawn.
  bool ShowsAlready(std::vector<uint8_t>& rgba, int width);
  // Draws the picture when a scan-out is due; true if one was.
  bool ScanOutIfDue(const Frame& frame);
  // The same, then the browser's turn to show it.
  void ScanOutAndShow(const Frame& frame);
  // Gives the browser its turn for `milliseconds` (at least once), scanning out on time.
  void Yield(const Frame& frame, double milliseconds);
  void CatchUp(MachineClock& clock);
  void ThrowIfClosed() const;
  // Sleeps while the page is hidden; the machine's time then goes on from where it stopped.
  void PauseWhileHidden();

  PictureOutputs& outputs_;
  KeyboardBuffer* keyboard_ = nullptr;
  std::deque<InputEvent> events_;
  double start_ = 0;           // the page's clock when the machine started, in ms
  double next_scan_out_ = 0;   // the page's clock of the next scan-out
  const MachineClock* machine_clock_ = nullptr;
  uint64_t drawn_version_ = 0; // the picture the canvas shows
  uint64_t drawn_scanned_ = 0; // the beam's picture it shows (its number)
  std::vector<uint8_t> drawn_rgba_;  // and its pixels,
  int drawn_width_ = 0;              // so many a row
  bool closed_ = false;
  bool hidden_ = false;
};

}  // namespace platform::host
