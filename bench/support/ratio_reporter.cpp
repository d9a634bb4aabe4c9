/*
 * Runs the registered benchmarks and prints, after the usual console report, how each subject's
 * time compares with its baseline's. ReportRuns is called as results come in and keeps the lowest
 * seconds per iteration under each benchmark's name. Finalize comes after the last of them, looks
 * up the pairs through Seconds and then calls the epilogue. Names must match in full, including
 * suffixes such as /real_time.
 */
#include "support/ratio_reporter.h"

#include <cstdio>

namespace bench_support {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  // With repetitions, the fastest one: the machine's other work only ever adds time. A "min" statistic
  // stands for its repetitions when only aggregates are reported.
  for (const Run& run : runs) {
    const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
    if ((run.run_type != Run::RT_Iteration && !fastest) || run.error_occurred) continue;
    // The adjusted time is in the run's own unit: 250 ms divided by the multiplier 1,000 gives
    // 0.25 s.
    const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    auto [at, added] = seconds_.emplace(run.run_name.str(), seconds);
    if (!added && seconds < at->second) at->second = seconds;
  }
}

double RatioReporter::Seconds(const std::string& name) const {
  auto found = seconds_.find(name);
  return found == seconds_.end() ? -1 : found->second;
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::printf("\nRatios against a baseline measured in this run:\n");
  for (const Ratio& ratio : ratios_) {
    double subject = Seconds(ratio.subject);
    double baseline = Seconds(ratio.baseline);
    // Seconds gives -1 for a benchmark that didn't run, for instance under a filter; its pair is
    // then left out.
    if (subject <= 0 || baseline <= 0) continue;
    bool speed = ratio.kind == Ratio::Kind::Speed;
    std::printf("  %-58s %s %6.3f  (%s %.4g us, %s %.4g us)%s%s\n", ratio.label.c_str(),
                speed ? "speed" : "time ", speed ? baseline / subject : subject / baseline,
                ratio.subject.c_str(), subject * 1e6, ratio.baseline.c_str(), baseline * 1e6,
                ratio.target.empty() ? "" : "  ", ratio.target.c_str());
  }
  if (epilogue_) epilogue_(*this);
}

int RunWithRatios(int argc, char** argv, std::vector<Ratio> ratios, RatioReporter::Epilogue epilogue) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(std::move(ratios), std::move(epilogue));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench_support
