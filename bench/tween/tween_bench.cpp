// One frame of 10,000 running float tweens against a plain loop that computes and writes the same eased
// values, both per tween per frame and as a ratio.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/world.h"
#include "support/ratio_reporter.h"
#include "tween/ease.h"
#include "tween/tweens.h"

namespace {

constexpr int kTweens = 10'000;
constexpr float kFrame = 1.0f / 60;
// Long enough that no tween ends while the benchmark runs.
constexpr float kDuration = 1e6f;

void PerTween(benchmark::State& state) {
  state.counters["per_tween_per_frame"] = benchmark::Counter(
      kTweens, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// What a tween does for its value, written out by hand: advance its time, ease its progress, write.
void BM_PlainLoop10kValues(benchmark::State& state) {
  struct Running {
    float start, change, elapsed, duration;
  };
  std::vector<Running> running;
  running.reserve(kTweens);
  std::vector<float> values(kTweens);
  for (int i = 0; i < kTweens; ++i) running.push_back({static_cast<float>(i), 100, 0, kDuration});
  for (auto _ : state) {
    for (int i = 0; i < kTweens; ++i) {
      Running& r = running[i];
      r.elapsed += kFrame;
      const float eased = tween::EvaluateEase(tween::kDefaultEase, r.elapsed / r.duration);
      values[i] = r.start + r.change * eased;
    }
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  PerTween(state);
}
BENCHMARK(BM_PlainLoop10kValues);

void BM_TweenFrame10kFloatTweens(benchmark::State& state) {
  engine::World world;
  std::vector<float> values(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    values[i] = static_cast<float>(i);
    float* value = &values[i];
    tween::Tweens::To<float>([value] { return *value; }, [value](float v) { *value = v; }, *value + 100,
                             kDuration);
  }
  world.Step(kFrame);  // every tween has started
  for (auto _ : state) {
    world.Step(kFrame);
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  if (tween::Tweens::TotalActive() != kTweens) state.SkipWithError("tweens ended during the run");
  PerTween(state);
}
BENCHMARK(BM_TweenFrame10kFloatTweens);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::RunWithRatios(
      argc, argv,
      {{"10,000 float tweens, one frame, vs the plain loop", "BM_TweenFrame10kFloatTweens",
        "BM_PlainLoop10kValues", "target <= 3", bench_support::Ratio::Kind::Time}});
}
