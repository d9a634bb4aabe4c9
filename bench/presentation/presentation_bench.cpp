// 1,000 property proxies driving 10 graphics each with one colour write apiece, against writing the
// colour of the 10,000 graphics directly and through safe handles, both per graphic and as ratios.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/math.h"
#include "engine/ui/graphic.h"
#include "engine/world.h"
#include "presentation/graphic_proxy.h"
#include "support/ratio_reporter.h"

namespace {

constexpr int kProxies = 1'000;
constexpr int kTargetsEach = 10;
constexpr int kTargets = kProxies * kTargetsEach;

void PerTarget(benchmark::State& state) {
  state.counters["per_target"] = benchmark::Counter(
      kTargets, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The graphics on objects of their own, as a screen has them.
std::vector<engine::Graphic*> MakeGraphics(engine::World& world) {
  std::vector<engine::Graphic*> graphics;
  graphics.reserve(kTargets);
  for (int i = 0; i < kTargets; ++i) {
    graphics.push_back(&world.CreateSceneObject("cell").AddComponent<engine::Graphic>());
  }
  return graphics;
}

// A colour that changes every round, so that no write can be skipped.
engine::Color ColorOf(std::int64_t round) {
  return {static_cast<float>(round & 255) / 255.0f, 0.5f, 0.25f, 1};
}

void BM_DirectWrites10kGraphics(benchmark::State& state) {
  engine::World world;
  std::vector<engine::Graphic*> graphics = MakeGraphics(world);
  std::int64_t round = 0;
  for (auto _ : state) {
    const engine::Color color = ColorOf(round++);
    for (engine::Graphic* graphic : graphics) graphic->SetColor(color);
    benchmark::ClobberMemory();
  }
  PerTarget(state);
}
BENCHMARK(BM_DirectWrites10kGraphics);

// The same writes through the safe handles the proxies hold, which read as null once a graphic is gone:
// what is left of the difference is the proxies' own.
void BM_DirectWritesThroughRefs(benchmark::State& state) {
  engine::World world;
  std::vector<engine::Graphic*> graphics = MakeGraphics(world);
  std::vector<engine::Ref<engine::Graphic>> refs(graphics.begin(), graphics.end());
  std::int64_t round = 0;
  for (auto _ : state) {
    const engine::Color color = ColorOf(round++);
    for (const engine::Ref<engine::Graphic>& ref : refs) {
      if (engine::Graphic* graphic = ref.Get()) graphic->SetColor(color);
    }
    benchmark::ClobberMemory();
  }
  PerTarget(state);
}
BENCHMARK(BM_DirectWritesThroughRefs);

void BM_ProxyWrites1kProxiesOf10(benchmark::State& state) {
  engine::World world;
  std::vector<engine::Graphic*> graphics = MakeGraphics(world);
  std::vector<GraphicProxy*> proxies;
  proxies.reserve(kProxies);
  for (int p = 0; p < kProxies; ++p) {
    auto& proxy = world.CreateSceneObject("row").AddComponent<GraphicProxy>();
    for (int t = 0; t < kTargetsEach; ++t)
      proxy.GraphicComponents.emplace_back(graphics[p * kTargetsEach + t]);
    proxies.push_back(&proxy);
  }
  std::int64_t round = 0;
  for (auto _ : state) {
    const engine::Color color = ColorOf(round++);
    for (GraphicProxy* proxy : proxies) proxy->SetColor(color);
    benchmark::ClobberMemory();
  }
  if (graphics.back()->GetColor() != ColorOf(round - 1)) state.SkipWithError("a write went missing");
  PerTarget(state);
}
BENCHMARK(BM_ProxyWrites1kProxiesOf10);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::RunWithRatios(
      argc, argv,
      {{"1,000 proxies of 10 graphics, one write each, vs 10,000 direct writes",
        "BM_ProxyWrites1kProxiesOf10", "BM_DirectWrites10kGraphics", "", bench_support::Ratio::Kind::Time},
       {"the same, vs 10,000 writes through safe handles", "BM_ProxyWrites1kProxiesOf10",
        "BM_DirectWritesThroughRefs", "", bench_support::Ratio::Kind::Time}});
}
