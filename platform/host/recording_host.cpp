/*
 * Passes each call on to an inner host and feeds the frames it sees to a recorder. Key, event and
 * refresh calls take a picture only when a scan-out is due, while Present takes one every time. A
 * kRgb565 frame is therefore recorded only by Present and Finish.
 */
#include "platform/host/recording_host.h"

namespace platform::host {

RecordingHost::RecordingHost(SessionHost& inner, std::string path, bool virtual_time)
    : inner_(inner), recorder_(std::move(path)), virtual_time_(virtual_time) {}

void RecordingHost::Attach(Machine& machine) { inner_.Attach(machine); }

void RecordingHost::Take(const Frame& shown, double seconds) {
  // Any picture taken restarts the count, so Refresh in virtual time needs a full run of refreshes
  // after it.
  refreshes_ = 0;
  if (!finished_) recorder_.Add(shown, seconds);
}

void RecordingHost::ScanOut(const Frame& shown) {
  if (shown.kind == FrameKind::kRgb565 || finished_) return;
  double now = Now();
  if (!virtual_time_ && scanned_) {
    double since = now - last_scan_out_;
    // From 86399.5 to 0.2 the difference is -86399.3, which becomes 0.7.
    if (since < 0) since += 86400;  // past midnight
    if (since < kScanOutSeconds) return;
  }
  scanned_ = true;
  last_scan_out_ = now;
  Take(shown, now);
}

// The picture is taken before the inner host reads: it was shown up to this
// moment, and a wait for a key may hold it for long.
void RecordingHost::CollectKeys(KeyboardBuffer& buffer, KeyRead read, const Frame& shown) {
  ScanOut(shown);
  inner_.CollectKeys(buffer, read, shown);
}

void RecordingHost::CollectEvents(std::deque<InputEvent>& events, const Frame& shown) {
  ScanOut(shown);
  inner_.CollectEvents(events, shown);
}

void RecordingHost::Refresh(const Frame& shown) {
  if (!virtual_time_) {
    ScanOut(shown);
  } else if (++refreshes_ >= kRefreshesPerScanOut && shown.kind != FrameKind::kRgb565) {
    display_seconds_ += kScanOutSeconds;
    Take(shown, Now());
  }
  inner_.Refresh(shown);
}

void RecordingHost::Present(const Frame& shown) {
  Take(shown, Now());
  inner_.Present(shown);
}

bool RecordingHost::Finish(const Frame& shown, std::string& error) {
  if (finished_) return true;
  Take(shown, Now());
  // Set after Take, which drops pictures once this is true; later calls return early and write
  // nothing.
  finished_ = true;
  return recorder_.Finish(error);
}

}  // namespace platform::host
