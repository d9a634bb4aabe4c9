// The host's pattern finder against the plain reference finder, on the boards the game and its level
// tools feed it. After the runs it prints the speed-up of each pair and how the host grows with size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "board/cs_element_pattern_helper.h"
#include "reference_finder.h"
#include "support/ratio_reporter.h"

namespace {

// One set of boards of the same size. Each entry of cells is a flat board of width * height
// values. The set must hold at least one board, because the runners index it and take a remainder
// by its size.
struct Boards {
  std::int32_t width;
  std::int32_t height;
  std::vector<std::vector<std::int32_t>> cells;
};

// Fixed seeds, so every run measures the same boards.
Boards RandomBoards(std::int32_t width, std::int32_t height, std::int32_t kinds, std::uint32_t seed) {
  std::mt19937 random(seed);
  Boards boards{width, height, {}};
  // The 64 boards draw from one generator in turn, so they differ from each other while the whole
  // set depends only on the arguments.
  for (int i = 0; i < 64; ++i) {
    auto& cells = boards.cells.emplace_back();
    // Values start at 2: with kinds = 4 the remainder is 0 to 3 and the cells hold 2 to 5. A plain
    // remainder of mt19937 gives the same boards with every standard library, which a standard
    // distribution would not promise.
    for (std::int32_t c = 0; c < width * height; ++c)
      cells.push_back(2 + static_cast<std::int32_t>(random() % kinds));
  }
  return boards;
}

Boards OneElement(std::int32_t size) {
  // The set holds a single board, so the runners wrap to index 0 after each call. The product is
  // taken in 32 bits before the cast; the largest size used, 200, gives 40,000.
  return {size, size, {std::vector<std::int32_t>(static_cast<std::size_t>(size * size), 3)}};
}

// Times one call of find per iteration, going round the boards so that the mean covers the whole
// set and not one lucky layout.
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
  // kAvgIterations divides the sum by the iteration count, so the counter shows patterns per call.
  // Host and reference may run different numbers of iterations, so their means can differ slightly
  // when a run stops partway through the set.
  state.counters["patterns"] =
      benchmark::Counter(static_cast<double>(patterns), benchmark::Counter::kAvgIterations);
}

const auto kHost = [](std::int32_t w, std::int32_t h, const std::vector<std::int32_t>& cells) {
  return CSElementPatternHelper::FindAllPatternsOnBoardCS(w, h, cells);
};
const auto kReference = [](std::int32_t w, std::int32_t h, const std::vector<std::int32_t>& cells) {
  return reference::FindAllPatternsOnBoardCS(w, h, cells);
};

// The lambdas copy the boards because they run later, inside RunWithRatios, when the temporary
// passed by main is gone. The suffixes "/reference" and "/host" are part of the names that main
// and PrintGrowth look up.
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

// Like RegisterPair, but for the estimate, whose result is only kept alive and not counted. Both
// lambdas copy run, and with it the boards, so each benchmark owns its data.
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

// How the host's finder grows on one-element boards: time per cell, and against 50 x 50.
void PrintGrowth(const bench_support::RatioReporter& reporter) {
  std::printf("\nHost's finder on one-element boards (time per cell, growth against 50 x 50):\n");
  // These names must match the registered ones to the letter, including the "/host" suffix.
  const double base = reporter.Seconds("Find/one element 50x50/host");
  for (int size : {50, 100, 150, 200}) {
    const double seconds =
        reporter.Seconds("Find/one element " + std::to_string(size) + "x" + std::to_string(size) + "/host");
    // A size without a positive time gets no line, which also keeps a missing measurement out of
    // the growth figures.
    if (seconds <= 0) continue;
    const double cells = static_cast<double>(size) * size;
    std::printf("  %3dx%-3d %10.1f us  %6.1f ns/cell", size, size, seconds * 1e6, seconds * 1e9 / cells);
    // 2500 is the area of the 50 x 50 base. For 100 x 100 the area factor is 10,000 / 2500 = 4, so
    // a finder with linear cost would show a time factor near 4 as well.
    if (base > 0) std::printf("  time x%.1f for area x%.0f", seconds / base, cells / 2500.0);
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Each name serves twice, for registering the benchmarks and for building the ratios below, so
  // both sides stay in step.
  const char* pairs[] = {"Find/9x9, 4 kinds", "Estimate/9x9, 4 kinds", "Find/16x16, 3 kinds",
                         "Find/one element 20x20", "Find/one element 50x50"};
  RegisterPair(pairs[0], RandomBoards(9, 9, 4, 9));
  RegisterEstimatePair(pairs[1], RandomBoards(9, 9, 4, 9));
  RegisterPair(pairs[2], RandomBoards(16, 16, 3, 16));
  // The reference's recursive fill and whole-board sets make large one-element boards impractical for it:
  // it runs on the smallest ones only.
  RegisterPair(pairs[3], OneElement(20));
  RegisterPair(pairs[4], OneElement(50));
  // These sizes have no reference run, so they stay out of pairs and appear only in the growth
  // table.
  for (int size : {100, 150, 200}) {
    RegisterHostOnly("Find/one element " + std::to_string(size) + "x" + std::to_string(size),
                     OneElement(size));
  }

  std::vector<bench_support::Ratio> ratios;
  // Each ratio names the two benchmarks of its pair. Only the first group carries a target; the
  // comparison is by text, since name is a std::string.
  for (const char* group : pairs) {
    std::string name = group;
    ratios.push_back({"speed-up of the host's finder: " + name, name + "/host", name + "/reference",
                      name == pairs[0] ? "target >= 20" : "reported", bench_support::Ratio::Kind::Speed});
  }
  return bench_support::RunWithRatios(argc, argv, std::move(ratios), &PrintGrowth);
}
