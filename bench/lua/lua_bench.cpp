// Calling 1,000 Lua update functions from the host against a Lua loop calling them, with the ratios.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "lua/binding.h"
#include "support/ratio_reporter.h"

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

}  // namespace

int main(int argc, char** argv) {
  const std::string baseline = "BM_LuaLoopCalls1000";
  return bench_support::RunWithRatios(
      argc, argv,
      {{"bare lua_pcall per function / Lua loop", "BM_BarePcall1000", baseline, "for information"},
       {"lua::Function per function / Lua loop", "BM_HostFunctionCalls1000", baseline, "target <= 1.3"},
       {"std::function per function / Lua loop", "BM_HostCallbackCalls1000", baseline, "target <= 1.3"},
       {"update pass over a copied lua::Function list / Lua loop", "BM_UpdatePassLuaFunction1000", baseline,
        "target <= 1.3"},
       // Copying a std::function that holds a lua::Function allocates: it is not trivially copyable.
       {"update pass over a copied std::function list / Lua loop", "BM_UpdatePassStdFunction1000", baseline,
        "for information"}});
}
