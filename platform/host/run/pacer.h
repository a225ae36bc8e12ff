// The display's pace, as every host keeps it: the scan-outs 70 times a second
// on a fixed schedule, the machine held to the host's time (sleeping while its
// clock is ahead, giving up what it lost when it falls too far behind), and a
// look at the keys that finds nothing while the picture stays the same idling
// until the next scan-out. A host supplies only what is its own (PacedHost):
// its time, a sleep, the drawing of a scan-out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/machine/frame.h"
#include "platform/machine/machine_clock.h"

namespace platform::host {

// The first scan-out of the machine clock's schedule after `time`: where an idle moves the clock.
inline int64_t ScanOutAfter(int64_t time) { return (time / kScanOutNanoseconds + 1) * kScanOutNanoseconds; }

// At most this many input events wait in a host's queue for the program; more are dropped.
inline constexpr std::size_t kMaxQueuedEvents = 256;

// What a host gives the pacer. By default the host has no time of its own
// (headless, a recording): its time is the machine's clock, a sleep moves that
// clock on, and a scan-out draws nothing.
class PacedHost {
 public:
  virtual ~PacedHost() = default;
  // The host's time now, in nanoseconds from an origin of its own.
  virtual int64_t Now(const MachineClock& clock) { return clock.now(); }
  // Sleeps until the host's time reaches `deadline`, or less when an input
  // event arrives first (at once for a deadline passed); handles what arrived,
  // and may throw ProgramClosed. `shown` is the picture meanwhile.
  virtual void SleepUntil(int64_t deadline, const Frame& /*shown*/, MachineClock& clock) { clock.AdvanceTo(deadline); }
  // Draws the picture of the scan-out that was due at `time` (nanoseconds of the pacer's schedule).
  virtual void ScanOut(const Frame& /*shown*/, int64_t /*time*/) {}
};

class Pacer {
 public:
  // How far the machine may fall behind the host's time (a host slower than
  // the period PC) before the difference is given up rather than caught up.
  static constexpr int64_t kMaxLag = 50'000'000;

  // On the machine's own clock (headless).
  Pacer();
  // `shortest_sleep`: a machine ahead by less is not put to sleep (a host whose timers are no finer).
  explicit Pacer(PacedHost& host, int64_t shortest_sleep = 0) : host_(host), shortest_sleep_(shortest_sleep) {}

  // The machine's clock is now the host's time; the first scan-out is due at once.
  void Start(const MachineClock& clock);
  // Scans out when a scan-out is due: at every multiple of kScanOutNanoseconds
  // of the schedule, those that passed unseen counting as one. True if one was due.
  bool ScanOutIfDue(const Frame& shown, const MachineClock& clock);
  // The machine has worked up to its clock's time: sleeps until the host's time
  // has caught up, scanning out on time meanwhile. Unpaced, or more than
  // kMaxLag behind, the clock moves on to the host's time instead.
  void KeepPace(const Frame& shown, MachineClock& clock);
  // After a look at the keys or the events: idles when it found nothing and
  // the picture is as at the last look.
  void IdleIfNothingChanged(const Frame& shown, MachineClock& clock, bool found_nothing);
  // Sleeps until the host's time reaches the clock's next scan-out, scanning
  // out when due, and moves the clock on to that scan-out (to the host's time
  // when the machine is more than kMaxLag behind it).
  void Idle(const Frame& shown, MachineClock& clock);
  // Time spent outside the machine (a wait for a key) moves its clock on to the host's time.
  void CatchUp(MachineClock& clock);
  // A flip or a mode switch was shown: the next scan-out comes after now.
  void ShownOutOfSchedule(const MachineClock& clock);
  // The host's time went on without the machine (a page in the background): the start moves on by `duration`.
  void Pause(int64_t duration) { start_ += duration; }
  // Until the clock reaches `until` the machine keeps no pace with the host (a
  // window's step while paused): it never sleeps, and an idle or a wait moves
  // its clock on as a headless one does, to the next scan-out and no further
  // than `until`. The host starts the schedule again afterwards (Start).
  void RunFreelyUntil(int64_t until) { free_until_ = until; }

  // The time of the next scan-out, on the schedule (0 is the machine clock's 0).
  int64_t next_scan_out() const { return next_scan_out_; }

 private:
  // The host's time on the schedule.
  int64_t Elapsed(const MachineClock& clock) { return host_.Now(clock) - start_; }

  PacedHost& host_;
  int64_t shortest_sleep_ = 0;
  bool WithinFreeRun(const MachineClock& clock) const { return clock.now() < free_until_; }

  int64_t start_ = 0;           // the host's time at the machine clock's 0
  int64_t free_until_ = 0;
  int64_t next_scan_out_ = 0;
  uint64_t last_look_version_ = 0;
};

}  // namespace platform::host
