// The console report of a benchmark run, then each subject's time as a ratio of its baseline's time,
// both measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench_support {

struct Ratio {
  // Time: subject's time over the baseline's (lower is better). Speed: the baseline's time over the
  // subject's, the subject's speed as a share of the baseline's (higher is better).
  enum class Kind { Time, Speed };

  std::string label;
  std::string subject;   // benchmark name
  std::string baseline;  // benchmark name
  std::string target;    // how to read the figure, e.g. "target <= 1.3"; may be empty
  Kind kind = Kind::Time;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Runs after the ratios: further figures drawn from the same run.
  using Epilogue = std::function<void(const RatioReporter&)>;

  RatioReporter(std::vector<Ratio> ratios, Epilogue epilogue)
      : ratios_(std::move(ratios)), epilogue_(std::move(epilogue)) {}

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

  // Seconds per iteration of a benchmark that ran, or a negative number.
  double Seconds(const std::string& name) const;

 private:
  std::vector<Ratio> ratios_;
  Epilogue epilogue_;
  std::map<std::string, double> seconds_;
};

// Runs every registered benchmark with the reporter; returns main's exit status.
int RunWithRatios(int argc, char** argv, std::vector<Ratio> ratios, RatioReporter::Epilogue epilogue = {});

}  // namespace bench_support
