// Speed is measured as a ratio to a baseline of the same run: a benchmark
// names its baseline and the goal its ratio should stay within, and the
// suite's main prints the table after the run.
#pragma once

namespace bench {

struct RatioGoal {
  RatioGoal(const char* name, const char* baseline, double goal);
};

}  // namespace bench

// BENCH_RATIO(BM_CopyPage, BM_Memcpy64000, 1.1): report BM_CopyPage's time
// per iteration divided by BM_Memcpy64000's, with 1.1 as the goal. A benchmark
// may have a ratio to more than one baseline.
#define BENCH_RATIO(name, baseline, goal) \
  static const ::bench::RatioGoal name##_to_##baseline{#name, #baseline, goal}
