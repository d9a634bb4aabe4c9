#include "support/ratio_reporter.h"

#include <cstdio>

namespace bench_support {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
    seconds_[run.benchmark_name()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
  }
}

double RatioReporter::Seconds(const std::string& name) const {
  auto found = seconds_.find(name);
  return found == seconds_.end() ? -1 : found->second;
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::printf("\nRatios, time of the subject over time of its baseline in this run:\n");
  for (const Ratio& ratio : ratios_) {
    double subject = Seconds(ratio.subject);
    double baseline = Seconds(ratio.baseline);
    if (subject <= 0 || baseline <= 0) continue;
    std::printf("  %-58s %7.3f  (%s %.3g us, %s %.3g us)%s%s\n", ratio.label.c_str(), subject / baseline,
                ratio.subject.c_str(), subject * 1e6, ratio.baseline.c_str(), baseline * 1e6,
                ratio.target.empty() ? "" : "  ", ratio.target.c_str());
  }
}

int RunWithRatios(int argc, char** argv, std::vector<Ratio> ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(std::move(ratios));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench_support
