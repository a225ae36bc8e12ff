#include "platform/host/run/pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

namespace platform::host {
namespace {

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kPeriod = kScanOutNanoseconds;

// A host on a fake clock: a sleep ends at its deadline, or when an input event
// arrives before it; the scan-outs drawn are written down.
struct FakeHost : PacedHost {
  static constexpr int64_t kOrigin = 5'000 * kMs;  // the host's clock has an origin of its own
  int64_t now = kOrigin;
  std::deque<int64_t> events;     // when input events arrive, on the host's clock
  std::vector<int64_t> scan_outs; // the schedule's time of each scan-out drawn
  int sleeps = 0;

  int64_t Now(const MachineClock&) override { return now; }
  void SleepUntil(int64_t deadline, const Frame&, MachineClock&) override {
    ++sleeps;
    if (!events.empty() && events.front() < deadline) {
      now = std::max(now, events.front());
      events.pop_front();
    } else {
      now = std::max(now, deadline);
    }
  }
  void ScanOut(const Frame&, int64_t time) override { scan_outs.push_back(time); }
  // The host's clock at `time` of the machine's.
  void At(int64_t time) { now = kOrigin + time; }
  int64_t Time() const { return now - kOrigin; }
};

// A picture; a new version is a changed picture.
Frame Picture(uint64_t version) {
  Frame frame;
  frame.version = version;
  return frame;
}

class PacerTest : public ::testing::Test {
 protected:
  void SetUp() override { pacer.Start(clock); }

  FakeHost host;
  MachineClock clock;
  Pacer pacer{host};
};

TEST_F(PacerTest, ScanOutsFallOnMultiplesOfThePeriodAndThoseMissedCountAsOne) {
  const Frame shown = Picture(1);
  EXPECT_TRUE(pacer.ScanOutIfDue(shown, clock));  // the first at once
  host.At(5 * kMs);
  EXPECT_FALSE(pacer.ScanOutIfDue(shown, clock));
  host.At(kPeriod);
  EXPECT_TRUE(pacer.ScanOutIfDue(shown, clock));
  // A host that looks again only after five periods: one scan-out, placed
  // where it was due, and the next on the schedule after now.
  host.At(6 * kPeriod + kMs);
  EXPECT_TRUE(pacer.ScanOutIfDue(shown, clock));
  EXPECT_EQ(host.scan_outs, (std::vector<int64_t>{0, kPeriod, 2 * kPeriod}));
  EXPECT_EQ(pacer.next_scan_out(), 7 * kPeriod);
  // A picture shown out of the schedule: none is due until the next one after it.
  host.At(7 * kPeriod + kMs);
  clock.AdvanceTo(7 * kPeriod + kMs);
  pacer.ShownOutOfSchedule(clock);
  EXPECT_EQ(pacer.next_scan_out(), 8 * kPeriod);
}

// A look at the keys idles only when it found nothing and the picture is as at the last look.
TEST_F(PacerTest, AnIdleLookSleepsToTheNextScanOut) {
  struct Case {
    const char* what;
    bool found_nothing;
    uint64_t version;  // of the second look's picture; the first's is 1
    bool idles;
  };
  const Case cases[] = {
      {"nothing found, the same picture", true, 1, true},
      {"a key found", false, 1, false},
      {"the picture changed since the last look", true, 2, false},
  };
  for (const Case& c : cases) {
    FakeHost host;
    MachineClock clock;
    Pacer pacer(host);
    pacer.Start(clock);
    pacer.ScanOutIfDue(Picture(1), clock);
    clock.AdvanceTo(3 * kMs);  // the machine's work, on time
    host.At(3 * kMs);
    pacer.IdleIfNothingChanged(Picture(1), clock, true);  // the first look has nothing to compare with
    EXPECT_EQ(host.sleeps, 0) << c.what;
    pacer.IdleIfNothingChanged(Picture(c.version), clock, c.found_nothing);
    EXPECT_EQ(host.sleeps, c.idles ? 1 : 0) << c.what;
    // Idle, the picture is scanned out and the clock moved on by the time slept.
    EXPECT_EQ(clock.now(), c.idles ? kPeriod : 3 * kMs) << c.what;
    const std::vector<int64_t> scan_outs = c.idles ? std::vector<int64_t>{0, kPeriod} : std::vector<int64_t>{0};
    EXPECT_EQ(host.scan_outs, scan_outs) << c.what;
  }
}

// An idle ends at the clock's next scan-out, whatever the host's sleeps do on
// the way (an input event handled, a wake-up late), and the clock is then that
// scan-out exactly; a machine far behind its host gives the lag up instead.
TEST_F(PacerTest, AnIdleMovesTheClockToItsNextScanOutExactly) {
  pacer.ScanOutIfDue(Picture(1), clock);
  host.events.push_back(FakeHost::kOrigin + 5 * kMs);
  pacer.Idle(Picture(1), clock);
  EXPECT_EQ(host.sleeps, 2);  // woken by the event, then on to the scan-out
  EXPECT_EQ(clock.now(), kPeriod);
  EXPECT_EQ(host.scan_outs, (std::vector<int64_t>{0, kPeriod}));
  host.At(kPeriod + kMs);  // the host woke a millisecond late
  pacer.Idle(Picture(1), clock);
  EXPECT_EQ(clock.now(), 2 * kPeriod);
  clock.AdvanceTo(2 * kPeriod + 3 * kMs);  // ahead of the host: the idle sleeps the longer
  pacer.Idle(Picture(1), clock);
  EXPECT_EQ(clock.now(), 3 * kPeriod);
  EXPECT_GE(host.Time(), 3 * kPeriod);
  host.At(3 * kPeriod + 2 * Pacer::kMaxLag);  // far behind: the clock is the host's
  pacer.Idle(Picture(1), clock);
  EXPECT_EQ(clock.now(), 3 * kPeriod + 2 * Pacer::kMaxLag);
}

// The machine has worked up to its clock's time when the host's clock reads `host`.
TEST_F(PacerTest, KeepingPaceSleepsWhileAheadAndGivesUpALagBeyondTheAllowance) {
  struct Case {
    const char* what;
    double speed;
    int64_t machine, host;
    int64_t clock_after, host_after;
  };
  const Case cases[] = {
      {"ahead: sleeps until the host has caught up", 1, 40 * kMs, 0, 40 * kMs, 40 * kMs},
      {"on time", 1, 40 * kMs, 40 * kMs, 40 * kMs, 40 * kMs},
      {"behind within the allowance: works it off", 1, 10 * kMs, 10 * kMs + Pacer::kMaxLag, 10 * kMs,
       10 * kMs + Pacer::kMaxLag},
      {"behind by more: the difference is given up", 1, 10 * kMs, 11 * kMs + Pacer::kMaxLag,
       11 * kMs + Pacer::kMaxLag, 11 * kMs + Pacer::kMaxLag},
      {"unpaced: the clock is the host's", MachineClock::kUnpaced, 0, 30 * kMs, 30 * kMs, 30 * kMs},
  };
  for (const Case& c : cases) {
    FakeHost host;
    MachineClock clock(c.speed);
    Pacer pacer(host);
    pacer.Start(clock);
    pacer.ScanOutIfDue(Picture(1), clock);
    clock.AdvanceTo(c.machine);
    host.At(c.host);
    pacer.KeepPace(Picture(1), clock);
    EXPECT_EQ(clock.now(), c.clock_after) << c.what;
    EXPECT_EQ(host.Time(), c.host_after) << c.what;
  }
}

TEST_F(PacerTest, TheScanOutsGoOnWhileTheMachineSleepsAndEventsDoNotEndItsSleep) {
  pacer.ScanOutIfDue(Picture(1), clock);
  host.events.push_back(FakeHost::kOrigin + 20 * kMs);
  clock.AdvanceTo(40 * kMs);
  pacer.KeepPace(Picture(1), clock);
  EXPECT_EQ(host.Time(), 40 * kMs);
  EXPECT_EQ(host.scan_outs, (std::vector<int64_t>{0, kPeriod, 2 * kPeriod}));
}

// The page's timers are no finer than a few milliseconds.
TEST(PacerWithAShortestSleep, AMachineAheadByLessGoesOnWorking) {
  FakeHost host;
  MachineClock clock;
  Pacer pacer(host, 4 * kMs);
  pacer.Start(clock);
  clock.AdvanceTo(3 * kMs);
  pacer.KeepPace(Picture(1), clock);
  EXPECT_EQ(host.sleeps, 0);
  EXPECT_EQ(host.Time(), 0);
  clock.AdvanceTo(5 * kMs);
  pacer.KeepPace(Picture(1), clock);
  EXPECT_EQ(host.Time(), 5 * kMs);
}

TEST_F(PacerTest, TimeOutsideTheMachineAndAPauseOfTheHost) {
  host.At(2000 * kMs);  // a wait for a key
  pacer.CatchUp(clock);
  EXPECT_EQ(clock.now(), 2000 * kMs);
  // A page in the background for a second: that second is not the machine's.
  pacer.Pause(1000 * kMs);
  host.At(3020 * kMs);
  pacer.CatchUp(clock);
  EXPECT_EQ(clock.now(), 2020 * kMs);
  EXPECT_TRUE(pacer.ScanOutIfDue(Picture(1), clock));
  EXPECT_EQ(pacer.next_scan_out(), (2020 * kMs / kPeriod + 1) * kPeriod);
}

// A step while paused: the machine runs without the host's time, its idles go
// scan-out by scan-out as headless ones, up to the step's end and no further.
TEST_F(PacerTest, RunningFreelyTheClockGoesByScanOutsAndNeverSleeps) {
  const Frame shown = Picture(1);
  clock.AdvanceTo(3 * kMs);
  pacer.RunFreelyUntil(3 * kMs + kPeriod);
  pacer.KeepPace(shown, clock);  // the host's time is 0: a paced machine would sleep
  EXPECT_EQ(host.sleeps, 0);
  pacer.Idle(shown, clock);
  EXPECT_EQ(clock.now(), kPeriod);
  pacer.Idle(shown, clock);
  EXPECT_EQ(clock.now(), 3 * kMs + kPeriod);  // the step's end, not the next scan-out
  EXPECT_EQ(host.sleeps, 0);
  host.At(10 * kPeriod);
  pacer.CatchUp(clock);  // past the step, time outside the machine counts again
  EXPECT_EQ(clock.now(), 10 * kPeriod);
}

// Headless: the host's time is the machine's clock, an idle look moves it on
// to the next scan-out, and the machine never waits for anything else.
TEST(PacerOnTheMachineClock, AnIdleLookMovesTheClockToTheNextScanOut) {
  MachineClock clock;
  Pacer pacer;
  const Frame shown = Picture(1);
  pacer.IdleIfNothingChanged(shown, clock, true);  // the first look has nothing to compare with
  EXPECT_EQ(clock.now(), 0);
  // The machine's work from one look to the next: short of the next scan-out, past it, on one.
  for (int64_t work : {3 * kMs, kPeriod + 20 * kMs, 3 * kPeriod}) {
    const int64_t worked = clock.now() + work;
    clock.AdvanceTo(worked);
    pacer.KeepPace(shown, clock);
    EXPECT_EQ(clock.now(), worked);
    pacer.IdleIfNothingChanged(shown, clock, true);
    EXPECT_EQ(clock.now(), (worked / kPeriod + 1) * kPeriod) << worked;
  }
}

}  // namespace
}  // namespace platform::host
