// A host that records what another host shows (--record): it passes every call on and feeds the pictures
// into a GIF recorder, placed by the machine's clock. So a headless recording has the pace of a window.
#pragma once

#include <string>

#include "platform/host/formats/gif_recorder.h"
#include "platform/host/formats/recording.h"
#include "platform/host/run/pacer.h"
#include "platform/host/run/session_host.h"

namespace platform::host {

class RecordingHost : public SessionHost, public Recording, private PacedHost {
 public:
  RecordingHost(SessionHost& inner, std::string path);

  SessionHost& host() override { return *this; }
  void Attach(Machine& machine) override;
  void ShowError(Machine& machine, const std::string& line) override { inner_.ShowError(machine, line); }

  // The 256-colour picture is taken at the pacer's scan-outs: the beam's last
  // picture (as the beam read video memory and the DAC); a 16-bit surface
  // whenever it is presented.
  void CollectKeys(KeyboardBuffer& buffer, KeyRead read, const Frame& shown, MachineClock& clock) override;
  void CollectEvents(std::deque<InputEvent>& events, const Frame& shown, MachineClock& clock) override;
  void Sync(const Frame& shown, MachineClock& clock) override;
  void Idle(const Frame& shown, MachineClock& clock) override;
  void Present(const Frame& shown, const MachineClock& clock) override;
  double SecondsSinceMidnight() override { return inner_.SecondsSinceMidnight(); }
  void CollectMouse(std::deque<InputEvent>& events) override { inner_.CollectMouse(events); }
  void TakeFocus() override { inner_.TakeFocus(); }
  bool FullScreen() const override { return inner_.FullScreen(); }
  bool ShowsPictures() const override { return true; }
  std::optional<SavedRun> KeptRun() const override { return inner_.KeptRun(); }

  // Takes the picture shown now, writes the file and stops recording; false, `error` set, when not written.
  bool Finish(const Frame& shown, const MachineClock& clock, std::string& error) override;

 private:
  // The picture, when a scan-out has come since the last one taken: it was first seen at the earliest.
  void ScanOutIfDue(const Frame& shown, const MachineClock& clock);
  void ScanOut(const Frame& shown, int64_t time) override {
    scanned_out_at_ = time;
    Take(shown, time);
  }
  void Take(const Frame& shown, int64_t time);

  SessionHost& inner_;
  GifRecorder recorder_;
  bool finished_ = false;
  int64_t scanned_out_at_ = 0;  // the time of the pacer's last scan-out
  Pacer pacer_{*this};
};

}  // namespace platform::host
