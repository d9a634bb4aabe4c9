// The scene tree at depth: 100,000 transforms set one by one into one parent chain against the same
// number set into chains of 1,000, and activating the root of each; the ratios show what depth costs.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/component.h"
#include "engine/world.h"
#include "support/ratio_reporter.h"

namespace {

constexpr int kTransforms = 100'000;

// Every object has a behaviour, so that activation changes reach hooks all the way down.
struct Hooked : engine::Behaviour {
  int calls = 0;
  void OnEnable() override { ++calls; }
  void OnDisable() override { ++calls; }
};

// kTransforms roots, each with its behaviour, and a position of its own.
std::vector<engine::Transform*> MakeObjects(engine::World& world) {
  std::vector<engine::Transform*> objects;
  objects.reserve(kTransforms);
  for (int i = 0; i < kTransforms; ++i) {
    engine::SceneObject& object = world.CreateSceneObject("link");
    object.AddComponent<Hooked>();
    object.GetTransform().SetLocalPosition({static_cast<float>(i), 1, 0});
    objects.push_back(&object.GetTransform());
  }
  return objects;
}

// Each transform becomes the child of the one before, keeping its world place, in chains of `length`.
void Chain(const std::vector<engine::Transform*>& objects, int length) {
  for (int i = 0; i < kTransforms; ++i) {
    if (i % length != 0) objects[i]->SetParent(objects[i - 1]);
  }
}

void SetParentIntoChains(benchmark::State& state, int length) {
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<engine::World>();
    std::vector<engine::Transform*> objects = MakeObjects(*world);
    state.ResumeTiming();
    Chain(objects, length);
    benchmark::DoNotOptimize(objects.back()->Position());
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
}

void BM_SetParent100kInto100ChainsOf1000(benchmark::State& state) {
  SetParentIntoChains(state, 1'000);
}
BENCHMARK(BM_SetParent100kInto100ChainsOf1000)->Unit(benchmark::kMillisecond);

void BM_SetParent100kIntoOneChain(benchmark::State& state) {
  SetParentIntoChains(state, kTransforms);
}
BENCHMARK(BM_SetParent100kIntoOneChain)->Unit(benchmark::kMillisecond);

// Deactivating and activating again the root of every chain: each behaviour below is disabled and
// enabled once.
void ToggleChains(benchmark::State& state, int length) {
  engine::World world;
  std::vector<engine::Transform*> objects = MakeObjects(world);
  Chain(objects, length);
  for (auto _ : state) {
    for (int i = 0; i < kTransforms; i += length) objects[i]->GetSceneObject().SetActive(false);
    for (int i = 0; i < kTransforms; i += length) objects[i]->GetSceneObject().SetActive(true);
  }
  benchmark::DoNotOptimize(objects.back()->GetSceneObject().GetComponent<Hooked>()->calls);
}

void BM_Toggle100ChainsOf1000(benchmark::State& state) {
  ToggleChains(state, 1'000);
}
BENCHMARK(BM_Toggle100ChainsOf1000)->Unit(benchmark::kMillisecond);

void BM_ToggleOneChainOf100k(benchmark::State& state) {
  ToggleChains(state, kTransforms);
}
BENCHMARK(BM_ToggleOneChainOf100k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::RunWithRatios(
      argc, argv,
      {{"100k SetParent: one chain / chains of 1,000", "BM_SetParent100kIntoOneChain",
        "BM_SetParent100kInto100ChainsOf1000", "target <= 1.5"},
       // The same work in one long walk: only the caches see the difference; depth would cost 100 times.
       {"activating 100k behaviours: one chain / chains of 1,000", "BM_ToggleOneChainOf100k",
        "BM_Toggle100ChainsOf1000", "target <= 2"}});
}
