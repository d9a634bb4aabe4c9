// Calling 1,000 Lua update functions from the host against a Lua loop calling them, with the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lua/binding.h"

namespace {

constexpr int kFunctions = 1000;

// Each update function adds the frame time to a value of its own, like a component's Update.
const char* kScript =
    "fns = {}\n"
    "for i = 1, 1000 do local t = 0 fns[i] = function(dt) t = t + dt end end\n"
    "function runAll(dt) for i = 1, #fns do fns[i](dt) end end\n";

class Fixture {
 public:
  Fixture() { lua::DoString(state_, kScript); }

  template <class F>
  std::vector<F> Functions() {
    std::vector<F> functions;
    lua_getglobal(state_, "fns");
    for (int i = 1; i <= kFunctions; ++i) {
      lua_rawgeti(state_, -1, i);
      functions.push_back(lua::Convert<F>::Check(state_, -1));
      lua_pop(state_, 1);
    }
    lua_pop(state_, 1);
    return functions;
  }

  std::vector<int> RegistrySlots() {
    std::vector<int> slots;
    lua_getglobal(state_, "fns");
    for (int i = 1; i <= kFunctions; ++i) {
      lua_rawgeti(state_, -1, i);
      slots.push_back(luaL_ref(state_, LUA_REGISTRYINDEX));
    }
    lua_pop(state_, 1);
    return slots;
  }

  lua_State* L() const { return state_.Get(); }

 private:
  lua::State state_;
};

// The baseline: one host call of a Lua loop that calls every function.
void BM_LuaLoopCalls1000(benchmark::State& state) {
  Fixture fixture;
  lua_getglobal(fixture.L(), "runAll");
  lua::Function<void(float)> runAll = lua::Convert<lua::Function<void(float)>>::Check(fixture.L(), -1);
  lua_pop(fixture.L(), 1);
  for (auto _ : state) runAll(0.016f);
}
BENCHMARK(BM_LuaLoopCalls1000);

// The floor of a host call: lua_pcall without a message handler or a stack check.
void BM_BarePcall1000(benchmark::State& state) {
  Fixture fixture;
  lua_State* L = fixture.L();
  std::vector<int> slots = fixture.RegistrySlots();
  for (auto _ : state) {
    for (int slot : slots) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, slot);
      lua_pushnumber(L, 0.016f);
      if (lua_pcall(L, 1, 0, 0) != LUA_OK) lua_pop(L, 1);
    }
  }
}
BENCHMARK(BM_BarePcall1000);

void BM_HostFunctionCalls1000(benchmark::State& state) {
  Fixture fixture;
  std::vector<lua::Function<void(float)>> updates = fixture.Functions<lua::Function<void(float)>>();
  for (auto _ : state) {
    for (const auto& update : updates) update(0.016f);
  }
}
BENCHMARK(BM_HostFunctionCalls1000);

// The host's callback fields hold std::function.
void BM_HostCallbackCalls1000(benchmark::State& state) {
  Fixture fixture;
  std::vector<std::function<void(float)>> updates = fixture.Functions<std::function<void(float)>>();
  for (auto _ : state) {
    for (const auto& update : updates) update(0.016f);
  }
}
BENCHMARK(BM_HostCallbackCalls1000);

// An update pass that copies the list into a scratch list first, once with std::function entries and
// once with lua::Function entries: the copying is the difference.
template <class Entry>
void UpdatePass(benchmark::State& state) {
  Fixture fixture;
  std::vector<Entry> updates = fixture.Functions<Entry>();
  std::vector<Entry> scratch;
  for (auto _ : state) {
    scratch.assign(updates.begin(), updates.end());
    for (const auto& update : scratch) update(0.016f);
    scratch.clear();
  }
}
void BM_UpdatePassStdFunction1000(benchmark::State& state) {
  UpdatePass<std::function<void(float)>>(state);
}
BENCHMARK(BM_UpdatePassStdFunction1000);
void BM_UpdatePassLuaFunction1000(benchmark::State& state) {
  UpdatePass<lua::Function<void(float)>>(state);
}
BENCHMARK(BM_UpdatePassLuaFunction1000);

// Keeps the console output and remembers each benchmark's time: the median with repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration && !times.count(run.run_name.function_name)) {
        times[run.run_name.function_name] = run.GetAdjustedRealTime();
      } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        times[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
  }
  std::map<std::string, double> times;
};

// Candidate time over baseline time: how many times slower the candidate is.
void PrintRatio(const RatioReporter& reporter, const char* candidate, const char* baseline, double target) {
  auto c = reporter.times.find(candidate);
  auto b = reporter.times.find(baseline);
  if (c == reporter.times.end() || b == reporter.times.end()) return;
  const double ratio = c->second / b->second;
  if (target <= 0) {
    std::printf("%s vs %s: time ratio: %.2f (for information)\n", candidate, baseline, ratio);
    return;
  }
  std::printf("%s vs %s: time ratio: %.2f (target <= %.2f)%s\n", candidate, baseline, ratio, target,
              ratio <= target ? "" : "  ABOVE TARGET");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const char* baseline = "BM_LuaLoopCalls1000";
  PrintRatio(reporter, "BM_BarePcall1000", baseline, 0);
  PrintRatio(reporter, "BM_HostFunctionCalls1000", baseline, 1.3);
  PrintRatio(reporter, "BM_HostCallbackCalls1000", baseline, 1.3);
  PrintRatio(reporter, "BM_UpdatePassLuaFunction1000", baseline, 1.3);
  PrintRatio(reporter, "BM_UpdatePassStdFunction1000", baseline, 0);
  benchmark::Shutdown();
  return 0;
}
