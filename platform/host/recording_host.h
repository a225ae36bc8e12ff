// A host that records what another host shows (--record): it passes every
// call on and feeds the pictures into a GIF recorder, placed by the machine's
// clock. So a headless recording has the pace of a window at the default speed.
#pragma once

#include <string>

#include "platform/host/gif_recorder.h"
#include "platform/host/pacer.h"
#include "platform/host/session.h"

namespace platform::host {

class RecordingHost : public SessionHost, private PacedHost {
 public:
  RecordingHost(SessionHost& inner, std::string path);

  void Attach(Machine& machine) override;
  void ShowError(Machine& machine, const std::string& line) override { inner_.ShowError(machine, line); }

  // The 256-colour picture is taken at the scan-outs of the pacer's schedule on
  // the machine's clock, as it is at that moment; a 16-bit surface whenever it is presented.
  void CollectKeys(KeyboardBuffer& buffer, KeyRead read, const Frame& shown, MachineClock& clock) override;
  void CollectEvents(std::deque<InputEvent>& events, const Frame& shown, MachineClock& clock) override;
  void Sync(const Frame& shown, MachineClock& clock) override;
  void Idle(const Frame& shown, MachineClock& clock) override;
  void Present(const Frame& shown, const MachineClock& clock) override;
  double SecondsSinceMidnight() override { return inner_.SecondsSinceMidnight(); }

  // Takes the picture shown now (what was drawn since the last scan-out),
  // writes the file and stops recording. False with `error` set when it could not be written.
  bool Finish(const Frame& shown, const MachineClock& clock, std::string& error);

 private:
  // The picture, when a scan-out has come since the last one taken.
  void ScanOutIfDue(const Frame& shown, const MachineClock& clock);
  // Every scan-out since the last one showed this picture: it was first seen at the earliest.
  void ScanOut(const Frame& shown, int64_t time) override { Take(shown, time); }
  void Take(const Frame& shown, int64_t time);

  SessionHost& inner_;
  GifRecorder recorder_;
  bool finished_ = false;
  Pacer pacer_{*this};
};

}  // namespace platform::host
