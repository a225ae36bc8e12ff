#include "platform/host/run/pacer.h"

#include <algorithm>

namespace platform::host {

namespace {

// A host whose time is the machine's clock; it keeps nothing, so one serves all.
PacedHost& MachineTime() {
  static PacedHost machine_time;
  return machine_time;
}

// The first scan-out of the schedule after `time`.
int64_t ScanOutAfter(int64_t time) { return (time / kScanOutNanoseconds + 1) * kScanOutNanoseconds; }

}  // namespace

Pacer::Pacer() : Pacer(MachineTime()) {}

void Pacer::Start(const MachineClock& clock) {
  start_ = host_.Now(clock) - clock.now();
  next_scan_out_ = clock.now();
}

bool Pacer::ScanOutIfDue(const Frame& shown, const MachineClock& clock) {
  const int64_t now = Elapsed(clock);
  if (now < next_scan_out_) return false;
  const int64_t due = next_scan_out_;
  next_scan_out_ = ScanOutAfter(now);
  host_.ScanOut(shown, due);
  return true;
}

void Pacer::KeepPace(const Frame& shown, MachineClock& clock) {
  if (RunsFreely(clock)) return;
  const int64_t target = clock.now();
  int64_t now = Elapsed(clock);
  // Unpaced, the clock is the host's time; a host slower than the machine gives up what it lost.
  if (!clock.paced() || now - target > kMaxLag) {
    clock.AdvanceTo(now);
    return;
  }
  if (target - now < shortest_sleep_) return;
  // Video memory does not change while the machine sleeps, but the scan-outs go on.
  while (now < target) {
    host_.SleepUntil(start_ + std::min(target, next_scan_out_), shown, clock);
    ScanOutIfDue(shown, clock);
    now = Elapsed(clock);
  }
}

void Pacer::AfterLook(const Frame& shown, MachineClock& clock, bool found_nothing) {
  if (found_nothing && shown.version == last_look_version_) Idle(shown, clock);
  last_look_version_ = shown.version;
}

void Pacer::Idle(const Frame& shown, MachineClock& clock) {
  if (RunsFreely(clock)) {
    ScanOutIfDue(shown, clock);
    clock.AdvanceTo(std::min(clock.NextMultipleOf(kScanOutNanoseconds), free_until_));
    return;
  }
  ScanOutIfDue(shown, clock);
  host_.SleepUntil(start_ + next_scan_out_, shown, clock);
  ScanOutIfDue(shown, clock);
  CatchUp(clock);
}

void Pacer::CatchUp(MachineClock& clock) {
  clock.AdvanceTo(RunsFreely(clock) ? std::min(Elapsed(clock), free_until_) : Elapsed(clock));
}

void Pacer::ShownNow(const MachineClock& clock) {
  next_scan_out_ = std::max(next_scan_out_, ScanOutAfter(Elapsed(clock)));
}

}  // namespace platform::host
