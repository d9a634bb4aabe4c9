// A scene of 2,000 Lua components (half of them with Update) loaded and bound, and one frame of it,
// against the same Lua work done by Lua alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/lua/engine_lua.h"
#include "engine/platform/application.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_types.h"
#include "engine/world.h"
#include "lua/exports.h"
#include "lua/protected_call.h"
#include "luahost/lua_manager.h"
#include "luahost/luahost_lua.h"
#include "luahost/luahost_scene_types.h"
#include "storage/crypt.h"
#include "support/ratio_reporter.h"

namespace fs = std::filesystem;

namespace {

constexpr int kObjects = 2000;

// With --benchmark_repetitions, the fastest repetition: the machine's other work only ever adds time.
double Min(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}
constexpr float kFrame = 1.0f / 60;

// Two classes: a ticker sways in Update as a UI element does (a few fields and a sine a frame), a still
// one has none. Every instance gets its object and a label, as the scene gives them. plainBind and
// plainFrame do the same work without the host.
constexpr const char* kEntry = R"(
  function LuaUpdate(dt) frames = (frames or 0) + 1 end
  function LuaFixedUpdate() end
  function LuaLateUpdate() end
  function LuaDestroy() end
  function LuaOnApplicationFocus() end
  function LuaOnApplicationPause() end
  local function class(fields)
    fields.__index = fields
    fields.__meta = fields
    return fields
  end
  classes = {
    Ticker = class({
      Awake = function(self) self.elapsed, self.period, self.cycles, self.offset = 0, 2, 0, 0 end,
      OnEnable = function(self) self.shown = true end,
      Start = function(self) self.started = true end,
      Update = function(self, dt)
        local elapsed = self.elapsed + dt
        if elapsed > self.period then
          elapsed = elapsed - self.period
          self.cycles = self.cycles + 1
        end
        self.elapsed = elapsed
        self.offset = math.sin(elapsed * 3.1) * 12
      end,
    }),
    -- The least an Update can do, where the host's share weighs most.
    Counter = class({
      Update = function(self, dt) self.elapsed = (self.elapsed or 0) + dt end,
    }),
    Still = class({
      Awake = function(self) self.elapsed = 0 end,
      OnEnable = function(self) self.shown = true end,
      Start = function(self) self.started = true end,
    }),
  }
  function CreateLuaComponentByName(go, name)
    return setmetatable({gameObject = go}, classes[name])
  end
  function CreateLuaComponentByType(go, class) return setmetatable({gameObject = go}, class) end

  -- The same without the host: objects are plain tables, and the frame a loop over the tickers.
  local objects, types, labels = {}, {}, {}
  for i = 1, 2000 do
    objects[i] = {name = 'Object ' .. i}
    types[i] = i % 2 == 0 and 'Ticker' or 'Still'
    labels[i] = 'object ' .. i
  end
  local updates, tables = {}, {}
  function plainBind(updating)
    updates, tables = {}, {}
    for i = 1, #objects do
      local go = objects[i]
      local t = CreateLuaComponentByName(go, types[i] == 'Ticker' and (updating or 'Ticker') or 'Still')
      t.self = go
      t.label = labels[i]
      local awake, start, enable, disable = t.Awake, t.Start, t.OnEnable, t.OnDisable
      local update, destroy, uiDestroy, meta = t.Update, t.OnDestroy, t.OnUIDestroy, t.__meta
      if awake then awake(t) end
      if enable then enable(t) end
      if update then updates[#updates + 1] = {update, t} end
      tables[i] = t
    end
    for i = 1, #tables do
      local start = tables[i].Start
      if start then start(tables[i]) end
    end
  end
  function plainFrame(dt)
    LuaUpdate(dt)
    for i = 1, #updates do
      local entry = updates[i]
      entry[1](entry[2], dt)
    end
    LuaLateUpdate()
  end
)";

// A screen: one root with the 2,000 objects below it. Without a type to update, each object carries a
// ReferenceContainer with the same reference in place of its LuaComponent: the engine's own share.
std::string SceneText(const char* updating) {
  std::string text = R"({"objects": [{"id": "screen", "name": "Screen"})";
  for (int i = 1; i <= kObjects; ++i) {
    std::string n = std::to_string(i);
    text += R"(,{"parent": "screen", "id": "o)";
    text += n;
    text += R"(", "name": "Object )";
    text += n;
    if (updating == nullptr) {
      text += R"(", "components": [{"type": "ReferenceContainer", "fields": {"m_objectReference": )";
      text += R"([{"name": "self", "value": {"ref": "o)" + n + R"("}}]}}]})";
      continue;
    }
    text += R"(", "components": [{"type": "LuaComponent", "fields": {"m_type": ")";
    text += i % 2 == 0 ? updating : "Still";
    text += R"(", "m_objectReference": [{"name": "self", "value": {"ref": "o)";
    text += n;
    text += R"("}}], "m_strings": [{"name": "label", "value": "object )";
    text += n;
    text += R"("}]}}]})";
  }
  return text + "]}";
}

// A data folder whose downloaded entry module is kEntry, and a world with a Lua manager running it.
struct Host {
  fs::path root = fs::temp_directory_path() / ("zerun-component-bench-" + std::to_string(::getpid()));
  engine::World world;
  LuaManager* manager = nullptr;

  Host() {
    static bool registered = false;
    if (!registered) {
      lua::HostExports().Register(&RegisterEngineLua);
      lua::HostExports().Register(&RegisterLuaHostLua);
      engine::SceneTypes::Default().Register(&RegisterLuaHostSceneTypes);
      registered = true;
    }
    engine::AppConfig config;
    config.packagedAssetsPath = root / "assets";
    config.dataPath = root / "data" / "files";
    config.settingsPath = root / "data" / "settings" / "settings.db";
    config.applicationDataPath = root / "data";
    fs::create_directories(config.packagedAssetsPath);
    fs::create_directories(config.dataPath / "s");
    engine::Application::Configure(config);
    engine::Log::SetConsole(false);
    std::string source = kEntry;
    engine::Bytes bytes = Crypt::CryptBytes(engine::Bytes(source.begin(), source.end()));
    std::ofstream(config.dataPath / "s" / Crypt::CryptSHA256String("Application.init"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    world.Time().SetFixedDeltaTime(1.0f);  // no physics steps in a frame of 1/60 s
    manager = &world.CreateSceneObject("Lua Manager").AddComponent<LuaManager>();
    manager->dev = true;
    manager->Initialize();
    world.Step(kFrame);
  }
  ~Host() { fs::remove_all(root); }

  lua_State* L() const { return manager->LuaEnvironment()->L(); }
  void Call(const char* function) {
    lua_getglobal(L(), function);
    lua_pushnumber(L(), kFrame);
    lua::ProtectedCall(L(), 1, 0);
  }
  void Bind(const char* updating) {
    lua_getglobal(L(), "plainBind");
    lua_pushstring(L(), updating);
    lua::ProtectedCall(L(), 1, 0);
  }
  void Unload(const std::vector<engine::SceneObject*>& roots) {
    for (engine::SceneObject* root : roots) world.DestroyImmediate(*root);
    lua_gc(L(), LUA_GCCOLLECT);
  }
};

const std::string& Text() {
  static const std::string text = SceneText("Ticker");
  return text;
}
const std::string& CounterText() {
  static const std::string text = SceneText("Counter");
  return text;
}

// The file as a published game ships it.
const std::string& CookedText() {
  static const std::string cooked = engine::SceneFile::Cook(Text(), "bench.scene.json");
  return cooked;
}

// Loading includes reading the file: parsing and checking it. The host keeps the file it has read, so
// letting it go is no part of a load.
void LoadAndBind(benchmark::State& state, const std::string& contents) {
  Host host;
  for (auto _ : state) {
    std::optional<engine::SceneFile> file = engine::SceneFile::Parse(contents, "bench.scene.json");
    auto roots = file->Instantiate(host.world);
    host.world.Step(kFrame);  // Start
    state.PauseTiming();
    file.reset();
    host.Unload(roots);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
void BM_LoadAndBindScene(benchmark::State& state) {
  LoadAndBind(state, Text());
}
BENCHMARK(BM_LoadAndBindScene)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);
void BM_LoadAndBindCookedScene(benchmark::State& state) {
  LoadAndBind(state, CookedText());
}
BENCHMARK(BM_LoadAndBindCookedScene)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

// Reading and checking alone, without making anything.
void ReadScene(benchmark::State& state, const std::string& contents) {
  Host host;
  for (auto _ : state) benchmark::DoNotOptimize(engine::SceneFile::Parse(contents, "bench.scene.json"));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(contents.size()));
}
void BM_ReadScene(benchmark::State& state) {
  ReadScene(state, Text());
}
BENCHMARK(BM_ReadScene)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);
void BM_ReadCookedScene(benchmark::State& state) {
  ReadScene(state, CookedText());
}
BENCHMARK(BM_ReadCookedScene)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

// The file checked once beforehand, as a template made again and again: the host keeps the files it has
// read, so every load of a screen after its first is this.
void MakeCheckedScene(benchmark::State& state, const std::string& text) {
  Host host;
  engine::SceneFile file = engine::SceneFile::Parse(text, "bench.scene.json");
  for (auto _ : state) {
    auto roots = file.Instantiate(host.world);
    host.world.Step(kFrame);
    state.PauseTiming();
    host.Unload(roots);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
void BM_BindCheckedScene(benchmark::State& state) {
  MakeCheckedScene(state, Text());
}
BENCHMARK(BM_BindCheckedScene)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

// The same objects with no Lua: what making them costs the engine alone.
void BM_MakeCheckedSceneWithoutLua(benchmark::State& state) {
  static const std::string text = SceneText(nullptr);
  MakeCheckedScene(state, text);
}
BENCHMARK(BM_MakeCheckedSceneWithoutLua)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

void BM_PlainLuaBind(benchmark::State& state) {
  Host host;
  for (auto _ : state) {
    host.Bind("Ticker");
    state.PauseTiming();
    lua_gc(host.L(), LUA_GCCOLLECT);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_PlainLuaBind)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

void FrameOfTheScene(benchmark::State& state, const std::string& text) {
  Host host;
  auto roots = engine::SceneFile::Parse(text, "bench.scene.json").Instantiate(host.world);
  host.world.Step(kFrame);
  for (auto _ : state) host.world.Step(kFrame);
  state.SetItemsProcessed(state.iterations() * kObjects / 2);
}
void BM_FrameOfTheScene(benchmark::State& state) {
  FrameOfTheScene(state, Text());
}
BENCHMARK(BM_FrameOfTheScene)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Min);
void BM_FrameOfTheSceneWithCounters(benchmark::State& state) {
  FrameOfTheScene(state, CounterText());
}
BENCHMARK(BM_FrameOfTheSceneWithCounters)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Min);

// The engine's own share of that frame: the same 2,000 behaviours with nothing to do, and no Lua.
class Idle : public engine::Behaviour {};
void BM_FrameOfIdleBehaviours(benchmark::State& state) {
  engine::World world;
  world.Time().SetFixedDeltaTime(1.0f);
  for (int i = 0; i < kObjects; ++i) world.CreateSceneObject("Object").AddComponent<Idle>();
  world.Step(kFrame);
  for (auto _ : state) world.Step(kFrame);
}
BENCHMARK(BM_FrameOfIdleBehaviours)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Min);

void PlainLuaFrame(benchmark::State& state, const char* updating) {
  Host host;
  host.Bind(updating);
  for (auto _ : state) host.Call("plainFrame");
  state.SetItemsProcessed(state.iterations() * kObjects / 2);
}
void BM_PlainLuaFrame(benchmark::State& state) {
  PlainLuaFrame(state, "Ticker");
}
BENCHMARK(BM_PlainLuaFrame)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Min);
void BM_PlainLuaFrameWithCounters(benchmark::State& state) {
  PlainLuaFrame(state, "Counter");
}
BENCHMARK(BM_PlainLuaFrameWithCounters)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Min);

}  // namespace

int main(int argc, char** argv) {
  Text();
  CookedText();
  CounterText();
  return bench_support::RunWithRatios(
      argc, argv,
      {{"2,000 Lua components: cooked scene file read, checked, made and bound / the same Lua work alone",
        "BM_LoadAndBindCookedScene", "BM_PlainLuaBind", "target <= 3"},
       {"2,000 Lua components: the same from the scene's JSON text / the same Lua work alone",
        "BM_LoadAndBindScene", "BM_PlainLuaBind", "reported"},
       {"2,000 Lua components: a file read before (the host keeps it) made and bound / the same Lua work "
        "alone",
        "BM_BindCheckedScene", "BM_PlainLuaBind", "target <= 3"},
       {"2,000 objects made from a file read before, without Lua (the engine's share) / the same Lua work "
        "alone",
        "BM_MakeCheckedSceneWithoutLua", "BM_PlainLuaBind", "reported"},
       {"reading and checking the scene file: cooked / JSON text", "BM_ReadCookedScene", "BM_ReadScene",
        "reported"},
       {"frame of the scene (1,000 updates) / the same Lua loop alone", "BM_FrameOfTheScene",
        "BM_PlainLuaFrame", "target <= 1.3"}});
}
