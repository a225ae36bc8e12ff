/*
 * Drives TimeControls with a clock moved by hand, so that each step and speed change happens at an
 * exact machine time, and then reads the keeper's events to check what was noted and what was not.
 */
#include "platform/host/run/time_controls.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::host {
namespace {

std::vector<RunEvent::Kind> KindsOf(const SavedRun& run) {
  std::vector<RunEvent::Kind> kinds;
  for (const RunEvent& event : run.events) kinds.push_back(event.kind);
  return kinds;
}

// Members are constructed in the order declared, which matters here: the pacer is made on the
// host, the keeper's header takes the clock, and the controls keep a reference to the pacer.
class TimeControlsTest : public ::testing::Test {
 protected:
  PacedHost host;
  Pacer pacer{host};
  MachineClock clock;
  RunKeeper keeper{RunHeader("probe", clock, 0)};
  TimeControls controls{pacer};
};

TEST_F(TimeControlsTest, AStepRunsToTheNextScanOutThenStandsAgainNotedAsAPause) {
  using Kind = RunEvent::Kind;
  controls.StepOneScanOut(&clock, &keeper);
  EXPECT_FALSE(controls.stepping()) << "a step is only taken while paused";
  clock.AdvanceTo(kScanOutNanoseconds / 2);
  controls.TogglePause(&keeper);
  controls.StepOneScanOut(&clock, &keeper);
  ASSERT_TRUE(controls.stepping());
  bool ended = true;
  // One nanosecond short of the target the step still goes on; at the target itself it ends.
  clock.AdvanceTo(kScanOutNanoseconds - 1);
  EXPECT_TRUE(controls.StepGoesOn(clock.now(), &keeper, &ended));
  EXPECT_FALSE(ended);
  clock.AdvanceTo(kScanOutNanoseconds);
  EXPECT_FALSE(controls.StepGoesOn(clock.now(), &keeper, &ended));
  EXPECT_TRUE(ended);
  EXPECT_TRUE(controls.paused()) << "after its scan-out the machine stands again";
  EXPECT_FALSE(controls.StepGoesOn(clock.now(), &keeper, &ended));
  EXPECT_FALSE(ended) << "a step ends once";
  controls.TogglePause(&keeper);
  // The step refused at the start and the last StepGoesOn call leave no note, hence four events.
  EXPECT_EQ(KindsOf(keeper.RunSoFar()), (std::vector<Kind>{Kind::kPause, Kind::kStep, Kind::kPause, Kind::kResume}));
}

TEST_F(TimeControlsTest, TheSpeedChangesAtTheNextLookAndIsNotedOnlyWhenItChanged) {
  // From 1, two steps up ask for 4; one step down from that pending 4, not from the clock's 1,
  // gives 2.
  controls.ChangeSpeed(clock.speed(), 2);
  EXPECT_EQ(controls.speed(clock.speed()), 4) << "two steps up the ladder, asked for";
  EXPECT_EQ(clock.speed(), 1) << "not yet taken";
  controls.ChangeSpeed(clock.speed(), -1);
  EXPECT_EQ(controls.speed(clock.speed()), 2) << "a second change starts from the one asked for";
  controls.ApplySpeed(clock, &keeper);
  EXPECT_EQ(clock.speed(), 2);
  // Up from 2 and down again leaves 2 pending, which equals the clock's speed, so ApplySpeed drops
  // the request unnoted.
  controls.ChangeSpeed(clock.speed(), 1);
  controls.ChangeSpeed(clock.speed(), -1);
  controls.ApplySpeed(clock, &keeper);
  const SavedRun run = keeper.RunSoFar();
  ASSERT_EQ(run.events.size(), 1u) << "back where it was: nothing to note";
  EXPECT_EQ(run.events[0].kind, RunEvent::Kind::kSpeed);
  EXPECT_EQ(run.events[0].speed, 2);
}

}  // namespace
}  // namespace platform::host
