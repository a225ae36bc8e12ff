#include "platform/host/run/pacer.h"

#include <algorithm>

namespace platform::host {

namespace {

// A host whose time is the machine's clock; it keeps nothing, so one serves all.
PacedHost& MachineTime() {
  static PacedHost machine_time;
  return machine_time;
}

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
  if (WithinFreeRun(clock)) return;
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

void Pacer::IdleIfNothingChanged(const Frame& shown, MachineClock& clock, bool found_nothing) {
  if (found_nothing && shown.version == last_look_version_) Idle(shown, clock);
  last_look_version_ = shown.version;
}

void Pacer::Idle(const Frame& shown, MachineClock& clock) {
  if (WithinFreeRun(clock)) {
    ScanOutIfDue(shown, clock);
    clock.AdvanceTo(std::min(clock.NextMultipleOf(kScanOutNanoseconds), free_until_));
    return;
  }
  ScanOutIfDue(shown, clock);
  const int64_t due = ScanOutAfter(clock.now());
  if (Elapsed(clock) - due > kMaxLag) {  // far behind the host: what was lost is given up, as in KeepPace
    CatchUp(clock);
    return;
  }
  // The machine sleeps to its clock's next scan-out, the host's events handled
  // meanwhile (a key waits in the buffer for the next look), and its clock is
  // then that scan-out exactly: so every idle moves the clock alike on every
  // host, and a kept run of idles is a count of them.
  for (int64_t now = Elapsed(clock); now < due;) {
    host_.SleepUntil(start_ + std::min(due, next_scan_out_), shown, clock);
    ScanOutIfDue(shown, clock);
    const int64_t later = Elapsed(clock);
    if (later == now) break;  // a host whose time stands still
    now = later;
  }
  clock.AdvanceTo(due);
}

void Pacer::CatchUp(MachineClock& clock) {
  clock.AdvanceTo(WithinFreeRun(clock) ? std::min(Elapsed(clock), free_until_) : Elapsed(clock));
}

void Pacer::ShownOutOfSchedule(const MachineClock& clock) {
  next_scan_out_ = std::max(next_scan_out_, ScanOutAfter(Elapsed(clock)));
}

}  // namespace platform::host
