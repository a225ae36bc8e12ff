// The steps of a program's own computation that take time on the period PC:
// the routines that do the work count them (a counter add in their loops) and
// report the count once through CountSteps. The machine a program runs on
// attaches its meter for as long as it exists; with nothing attached (a
// benchmark, a test of the routine alone) a report costs one load and one test.
#pragma once

#include <cstddef>

#include "common/thread_attachment.h"

enum class ProgramStep : std::size_t {
  kStatement,    // a single-precision statement of the programs' loops
  kRayStep,      // a caster's look at one crossing of a grid line
  kRayColumn,    // a caster's set-up of one screen column's ray
  kLineStep,     // one step of a program's own line walk
  kTriangleRow,  // one row of a program's own triangle fill
  kCount,
};

// Whoever keeps the time of the program's steps.
class StepMeter {
 public:
  virtual void Stepped(ProgramStep step, std::size_t count) = 0;

 protected:
  ~StepMeter() = default;
};

// Attaches a meter on this thread from construction to destruction; the
// newest attachment is charged, and an older one takes over when it goes.
class StepMeterAttachment : public pagelib::ThreadAttachment<StepMeterAttachment> {
 public:
  explicit StepMeterAttachment(StepMeter& meter) : meter_(&meter) {}

  static StepMeter* Current() { return newest() ? newest()->meter_ : nullptr; }

 private:
  StepMeter* meter_;
};

// `count` steps of this kind were done.
inline void CountSteps(ProgramStep step, std::size_t count) {
  if (StepMeter* meter = StepMeterAttachment::Current()) meter->Stepped(step, count);
}
