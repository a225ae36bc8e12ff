// A host that records what another host shows (--record): it passes every
// call on and feeds the pictures into a GIF recorder, timed by that host's timer.
#pragma once

#include <string>

#include "platform/host/gif_recorder.h"
#include "platform/host/session.h"

namespace platform::host {

class RecordingHost : public SessionHost {
 public:
  // With a real timer pictures are taken at the scan-out rate of 70 a second.
  // `virtual_time`: the inner host's timer moves only at keyboard reads and
  // event hand-throughs (headless), so a picture is taken at each of them; a
  // phase that reads no keys (dimmer's fade) takes no virtual time, so there
  // every kRefreshesPerScanOut refreshes count as one scan-out, and the
  // recording runs that much longer than the timer. Either way every Present
  // is taken.
  RecordingHost(SessionHost& inner, std::string path, bool virtual_time);

  void Attach(Machine& machine) override;
  void ShowError(Machine& machine, const std::string& line) override { inner_.ShowError(machine, line); }

  void CollectKeys(KeyboardBuffer& buffer, KeyRead read, const Frame& shown) override;
  void CollectEvents(std::deque<InputEvent>& events, const Frame& shown) override;
  void Refresh(const Frame& shown) override;
  void Present(const Frame& shown) override;
  double SecondsSinceMidnight() override { return inner_.SecondsSinceMidnight(); }

  // Takes the picture shown now (what was drawn since the last read), writes
  // the file and stops recording. False with `error` set when it could not be written.
  bool Finish(const Frame& shown, std::string& error);

  static constexpr double kScanOutSeconds = 1.0 / 70;
  // About one pass of dimmer's fade: 256 entries of 8 port accesses, each a refresh.
  static constexpr int kRefreshesPerScanOut = 2048;

 private:
  // A scan-out: the picture, unless the last one was taken less than a
  // scan-out ago. 16-bit surfaces change only when they are presented.
  void ScanOut(const Frame& shown);
  void Take(const Frame& shown, double seconds);
  // The recording's clock: the inner host's timer and, headless, the scan-outs
  // of phases without reads.
  double Now() { return inner_.SecondsSinceMidnight() + display_seconds_; }

  SessionHost& inner_;
  GifRecorder recorder_;
  bool virtual_time_;
  bool finished_ = false;
  bool scanned_ = false;
  double last_scan_out_ = 0;
  int refreshes_ = 0;               // headless: since the last picture taken
  double display_seconds_ = 0;      // headless: the scan-outs without reads
};

}  // namespace platform::host
