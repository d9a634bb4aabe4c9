// Calling 1,000 Lua update functions from the host against a Lua loop calling them, and pushing engine
// objects through their one Lua value against a new userdata per push, with the ratios.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/object.h"
#include "lua/binding.h"
#include "lua/state.h"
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

// ---- Pushing engine objects ----------------------------------------------------------------------

class Crate : public engine::Object {
 public:
  using engine::Object::Object;
};

class PushFixture {
 public:
  PushFixture() {
    lua::Exports exports;
    exports.Class<Crate>("Crate").Property("name", [](const Crate& crate) { return crate.Name(); });
    lua::InstallHost(state_, exports);
  }
  lua_State* L() const { return state_.Get(); }

 private:
  lua::State state_;
};

// Every push as it was before objects had one Lua value each: a new userdata with the metatable of the
// object's exported class.
void PushNewUserdata(lua_State* L, engine::Object* object) {
  const void* key = lua::detail::KeyOf<Crate>();
  if (lua::detail::StateData* data = lua::detail::Data(L)) {
    auto found = data->keysByType.find(std::type_index(typeid(*object)));
    if (found != data->keysByType.end()) key = found->second;
  }
  if (!lua_checkstack(L, 3)) throw std::runtime_error("Lua stack overflow");
  lua::detail::PushMetatable(L, key, typeid(Crate));
  void* memory = lua_newuserdatauv(L, sizeof(lua::detail::EngineBox), 0);
  new (memory) lua::detail::EngineBox(object);
  lua::detail::AttachMetatable(L);
}

void PushThroughTheCache(lua_State* L, engine::Object* object) {
  lua::Convert<Crate*>::Push(L, static_cast<Crate*>(object));
}

// One object pushed again and again, as a frame function hands the same scene objects to Lua.
template <void (*PushObject)(lua_State*, engine::Object*)>
void PushSameObject(benchmark::State& state) {
  PushFixture fixture;
  Crate crate("crate");
  lua_State* L = fixture.L();
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      PushObject(L, &crate);
      lua_pop(L, 1);
    }
  }
}
void BM_PushSameObjectAsBefore1000(benchmark::State& state) {
  PushSameObject<&PushNewUserdata>(state);
}
BENCHMARK(BM_PushSameObjectAsBefore1000);
void BM_PushSameObject1000(benchmark::State& state) {
  PushSameObject<&PushThroughTheCache>(state);
}
BENCHMARK(BM_PushSameObject1000);

// Objects Lua has not seen yet, each pushed once; making and destroying them is not timed.
template <void (*PushObject)(lua_State*, engine::Object*)>
void PushFreshObjects(benchmark::State& state) {
  PushFixture fixture;
  lua_State* L = fixture.L();
  std::vector<std::unique_ptr<Crate>> crates;
  for (auto _ : state) {
    state.PauseTiming();
    crates.clear();
    for (int i = 0; i < 1000; ++i) crates.push_back(std::make_unique<Crate>("crate"));
    state.ResumeTiming();
    for (const auto& crate : crates) {
      PushObject(L, crate.get());
      lua_pop(L, 1);
    }
  }
}
void BM_PushFreshObjectsAsBefore1000(benchmark::State& state) {
  PushFreshObjects<&PushNewUserdata>(state);
}
BENCHMARK(BM_PushFreshObjectsAsBefore1000);
void BM_PushFreshObjects1000(benchmark::State& state) {
  PushFreshObjects<&PushThroughTheCache>(state);
}
BENCHMARK(BM_PushFreshObjects1000);

// ---- Bound calls ---------------------------------------------------------------------------------

// A Lua loop calling a host function 1,000 times. Results that hold memory are pushed in a protected
// call of their own (a lack of memory must unwind the C++ frames); numbers are pushed directly.
void BoundCalls(benchmark::State& state, const char* call) {
  lua::State L;
  lua::Exports exports;
  exports.StaticClass("Calls")
      .Static("Number", [](int value) { return value + 1; })
      .Static("Text", [](int value) { return std::string(value % 2 == 0 ? "even" : "odd"); });
  lua::InstallHost(L, exports);
  lua::DoString(L, std::string("local f = ") + call + " function run() for i = 1, 1000 do f(i) end end");
  lua_getglobal(L, "run");
  lua::Function<void()> run = lua::Convert<lua::Function<void()>>::Check(L, -1);
  lua_pop(L, 1);
  for (auto _ : state) run();
}
void BM_BoundCallsAnsweringNumbers1000(benchmark::State& state) {
  BoundCalls(state, "Host.Calls.Number");
}
BENCHMARK(BM_BoundCallsAnsweringNumbers1000);
void BM_BoundCallsAnsweringText1000(benchmark::State& state) {
  BoundCalls(state, "Host.Calls.Text");
}
BENCHMARK(BM_BoundCallsAnsweringText1000);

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
        "for information"},
       {"pushing one object again, one Lua value per object / a new userdata per push",
        "BM_PushSameObject1000", "BM_PushSameObjectAsBefore1000", "target <= 1.2"},
       {"pushing fresh objects, one Lua value per object / a new userdata per push",
        "BM_PushFreshObjects1000", "BM_PushFreshObjectsAsBefore1000", "target <= 1.2"},
       {"bound calls answering text / answering numbers", "BM_BoundCallsAnsweringText1000",
        "BM_BoundCallsAnsweringNumbers1000", "for information"}});
}
