// The benchmark suite's main: runs every benchmark, then prints each ratio to
// its baseline and whether it meets its goal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/ratios.h"

namespace {

struct Goal {
  std::string name;
  std::string baseline;
  double goal;
};

std::vector<Goal>& Goals() {
  static std::vector<Goal> goals;
  return goals;
}

// Keeps the console output and remembers each benchmark's CPU time per
// iteration: the median of repetitions where there are some, else the one run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        times_[name] = run.GetAdjustedCPUTime();
        medians_[name] = true;
      } else if (run.run_type == Run::RT_Iteration && !medians_[name]) {
        times_[name] = run.GetAdjustedCPUTime();
      }
    }
  }
  const std::map<std::string, double>& times() const { return times_; }

 private:
  std::map<std::string, double> times_;
  std::map<std::string, bool> medians_;
};

}  // namespace

bench::RatioGoal::RatioGoal(const char* name, const char* baseline, double goal) {
  Goals().push_back({name, baseline, goal});
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-28s %-28s %8s %8s\n", "benchmark", "baseline", "ratio", "goal");
  for (const Goal& goal : Goals()) {
    auto a = reporter.times().find(goal.name);
    auto b = reporter.times().find(goal.baseline);
    if (a == reporter.times().end() || b == reporter.times().end() || b->second <= 0) continue;
    double ratio = a->second / b->second;
    std::printf("%-28s %-28s %8.3f %8.3f %s\n", goal.name.c_str(), goal.baseline.c_str(), ratio,
                goal.goal, ratio <= goal.goal ? "ok" : "MISSED");
  }
  benchmark::Shutdown();
  return 0;
}
