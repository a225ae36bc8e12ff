#include "platform/host/formats/recording_host.h"

#include <algorithm>

#include "platform/machine/beam.h"

namespace platform::host {

RecordingHost::RecordingHost(SessionHost& inner, std::string path) : inner_(inner), recorder_(std::move(path)) {}

std::unique_ptr<Recording> StartRecording(SessionHost& shown, const std::string& path) {
  return std::make_unique<RecordingHost>(shown, path);
}

void RecordingHost::Attach(Machine& machine) { inner_.Attach(machine); }

void RecordingHost::Take(const Frame& shown, int64_t time) {
  if (finished_) return;
  if (shown.beam) shown.beam->CatchUp(time);  // what the beam has read by then
  recorder_.Add(shown, static_cast<double>(time) / kNanosecondsPerSecond);
}

void RecordingHost::ScanOutIfDue(const Frame& shown, const MachineClock& clock) {
  if (shown.kind == FrameKind::kRgb565 || !pacer_.ScanOutIfDue(shown, clock)) return;
  // The scan-outs that passed unseen count as one, taken at the earliest. With
  // the beam, the one after it shows memory whole where the earliest may have
  // shown a copy half done: nothing was written while the clock moved on past
  // a scan-out unseen (a wait, a sleep), so that scan read it all as it is now.
  const int64_t whole = scanned_out_at_ + kScanOutNanoseconds;
  if (shown.beam && whole < pacer_.next_scan_out()) Take(shown, whole);
}

// The picture is taken before and after the inner host reads: a wait for a
// key may hold it for long, and the clock moves on meanwhile. A wait that
// found no key typed ahead and lasted past a scan-out marks the picture that
// scan-out showed: all the program drew before it waited.
void RecordingHost::CollectKeys(KeyboardBuffer& buffer, KeyRead read, const Frame& shown, MachineClock& clock) {
  ScanOutIfDue(shown, clock);
  const bool waits = read == KeyRead::kWait && buffer.Empty();
  const int64_t scanned_before = scanned_out_at_;
  inner_.CollectKeys(buffer, read, shown, clock);
  ScanOutIfDue(shown, clock);
  if (waits && scanned_out_at_ != scanned_before && !finished_) recorder_.MarkWait();
}

void RecordingHost::CollectEvents(std::deque<InputEvent>& events, const Frame& shown, MachineClock& clock) {
  ScanOutIfDue(shown, clock);
  inner_.CollectEvents(events, shown, clock);
  ScanOutIfDue(shown, clock);
}

void RecordingHost::Sync(const Frame& shown, MachineClock& clock) {
  ScanOutIfDue(shown, clock);
  inner_.Sync(shown, clock);
}

void RecordingHost::Idle(const Frame& shown, MachineClock& clock) {
  ScanOutIfDue(shown, clock);
  inner_.Idle(shown, clock);
  ScanOutIfDue(shown, clock);
}

void RecordingHost::Present(const Frame& shown, const MachineClock& clock) {
  Take(shown, clock.now());
  // What is drawn after it is seen from the next scan-out on.
  pacer_.ShownOutOfSchedule(clock);
  inner_.Present(shown, clock);
}

bool RecordingHost::Finish(const Frame& shown, const MachineClock& clock, std::string& error) {
  if (finished_) return true;
  ScanOutIfDue(shown, clock);
  const int64_t end = std::max(clock.now(), pacer_.next_scan_out());
  Take(shown, end);
  // The display goes on showing what the run left: a scan-out later, the beam shows it whole.
  if (shown.beam) Take(shown, end + kScanOutNanoseconds);
  finished_ = true;
  return recorder_.Finish(error);
}

}  // namespace platform::host
