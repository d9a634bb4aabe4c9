// The host's pattern finder against the plain reference finder, on the boards the game and its level
// tools feed it. After the runs it prints the speed-up of each pair and how the host grows with size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "board/cs_element_pattern_helper.h"
#include "reference_finder.h"

namespace {

struct Boards {
  std::int32_t width;
  std::int32_t height;
  std::vector<std::vector<std::int32_t>> cells;
};

// Fixed seeds, so every run measures the same boards.
Boards RandomBoards(std::int32_t width, std::int32_t height, std::int32_t kinds, std::uint32_t seed) {
  std::mt19937 random(seed);
  Boards boards{width, height, {}};
  for (int i = 0; i < 64; ++i) {
    auto& cells = boards.cells.emplace_back();
    for (std::int32_t c = 0; c < width * height; ++c)
      cells.push_back(2 + static_cast<std::int32_t>(random() % kinds));
  }
  return boards;
}

Boards OneElement(std::int32_t size) {
  return {size, size, {std::vector<std::int32_t>(static_cast<std::size_t>(size * size), 3)}};
}

template <class Find>
void RunFinder(benchmark::State& state, const Boards& boards, Find find) {
  std::size_t next = 0;
  std::int64_t patterns = 0;
  for (auto _ : state) {
    const auto& cells = boards.cells[next];
    next = (next + 1) % boards.cells.size();
    auto result = find(boards.width, boards.height, cells);
    patterns += static_cast<std::int64_t>(result.size());
    benchmark::DoNotOptimize(result);
  }
  state.counters["patterns"] =
      benchmark::Counter(static_cast<double>(patterns), benchmark::Counter::kAvgIterations);
}

const auto kHost = [](std::int32_t w, std::int32_t h, const std::vector<std::int32_t>& cells) {
  return CSElementPatternHelper::FindAllPatternsOnBoardCS(w, h, cells);
};
const auto kReference = [](std::int32_t w, std::int32_t h, const std::vector<std::int32_t>& cells) {
  return reference::FindAllPatternsOnBoardCS(w, h, cells);
};

void RegisterPair(const std::string& group, const Boards& boards) {
  benchmark::RegisterBenchmark((group + "/reference").c_str(), [boards](benchmark::State& state) {
    RunFinder(state, boards, kReference);
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark((group + "/host").c_str(), [boards](benchmark::State& state) {
    RunFinder(state, boards, kHost);
  })->Unit(benchmark::kMicrosecond);
}

void RegisterHostOnly(const std::string& group, const Boards& boards) {
  benchmark::RegisterBenchmark((group + "/host").c_str(), [boards](benchmark::State& state) {
    RunFinder(state, boards, kHost);
  })->Unit(benchmark::kMicrosecond);
}

void RegisterEstimatePair(const std::string& group, const Boards& boards) {
  const auto run = [boards](benchmark::State& state, auto estimate) {
    std::size_t next = 0;
    for (auto _ : state) {
      benchmark::DoNotOptimize(estimate(boards.width, boards.height, boards.cells[next]));
      next = (next + 1) % boards.cells.size();
    }
  };
  benchmark::RegisterBenchmark((group + "/reference").c_str(), [run](benchmark::State& state) {
    run(state, [](std::int32_t w, std::int32_t h, const std::vector<std::int32_t>& c) {
      return reference::EstimateBoardValueCS(w, h, c);
    });
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark((group + "/host").c_str(), [run](benchmark::State& state) {
    run(state, [](std::int32_t w, std::int32_t h, const std::vector<std::int32_t>& c) {
      return CSElementPatternHelper::EstimateBoardValueCS(w, h, c);
    });
  })->Unit(benchmark::kMicrosecond);
}

// The console report, then the ratios of what ran.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Plain text: the figures are meant to be copied into notes.
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      microseconds_[run.benchmark_name()] = seconds * 1e6;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nSpeed-up of the host's finder over the reference, same run:\n");
    for (const auto& [name, reference] : microseconds_) {
      const std::string suffix = "/reference";
      if (name.size() < suffix.size() ||
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        continue;
      }
      const std::string group = name.substr(0, name.size() - suffix.size());
      const auto host = microseconds_.find(group + "/host");
      if (host == microseconds_.end()) continue;
      std::printf("  %-32s reference %12.2f us  host %10.2f us  %8.1fx\n", group.c_str(), reference,
                  host->second, reference / host->second);
    }
    std::printf("\nHost's finder on one-element boards (time per cell, growth against 50 x 50):\n");
    const auto base = microseconds_.find("Find/one element 50x50/host");
    for (int size : {50, 100, 150, 200}) {
      const auto found = microseconds_.find("Find/one element " + std::to_string(size) + "x" +
                                            std::to_string(size) + "/host");
      if (found == microseconds_.end()) continue;
      const double cells = static_cast<double>(size) * size;
      std::printf("  %3dx%-3d %10.1f us  %6.1f ns/cell", size, size, found->second,
                  found->second * 1e3 / cells);
      if (base != microseconds_.end()) {
        std::printf("  time x%.1f for area x%.0f", found->second / base->second, cells / 2500.0);
      }
      std::printf("\n");
    }
  }

 private:
  std::map<std::string, double> microseconds_;
};

}  // namespace

int main(int argc, char** argv) {
  RegisterPair("Find/9x9, 4 kinds", RandomBoards(9, 9, 4, 9));
  RegisterEstimatePair("Estimate/9x9, 4 kinds", RandomBoards(9, 9, 4, 9));
  RegisterPair("Find/16x16, 3 kinds", RandomBoards(16, 16, 3, 16));
  // The reference's recursive fill and whole-board sets make large one-element boards impractical for it:
  // it runs on the smallest one only.
  RegisterPair("Find/one element 20x20", OneElement(20));
  RegisterPair("Find/one element 50x50", OneElement(50));
  for (int size : {100, 150, 200}) {
    RegisterHostOnly("Find/one element " + std::to_string(size) + "x" + std::to_string(size),
                     OneElement(size));
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
