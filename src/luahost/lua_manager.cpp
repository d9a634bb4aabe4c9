#include "luahost/lua_manager.h"

#include <fmt/format.h>

#include <stdexcept>

#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/world.h"
#include "lua/stack_guard.h"
#include "lua/state.h"
#include "lua/table.h"
#include "luahost/core_archive_loader.h"
#include "luahost/disposable_behaviour.h"
#include "luahost/kept_environments.h"
#include "luahost/lua_audio_manager.h"
#include "luahost/persistent_loader.h"
#include "tween/tweens.h"

namespace {

template <class F>
F GlobalAs(luahost::LuaEnvironment& env, const char* name) {
  lua_State* L = env.L();
  env.PushGlobal(name);
  struct PopAfterwards {
    lua_State* L;
    ~PopAfterwards() { lua_pop(L, 1); }
  } pop{L};
  return F(L, -1);
}

}  // namespace

LuaManager::LuaManager() = default;

LuaManager::~LuaManager() = default;

luahost::TeardownStep LuaManager::AddTeardownStep(engine::World& world, TeardownStage stage,
                                                  std::function<void()> step) {
  return world.Service<luahost::TeardownSteps>().Add(stage, std::move(step));
}

LuaManager& LuaManager::Required(const char* operation) {
  LuaManager* manager = Instance.Get();
  if (manager == nullptr) throw std::logic_error(std::string(operation) + ": there is no LuaManager");
  return *manager;
}

// The newest manager wins: an older one of the same world is destroyed with its scene object. One of
// another world belongs to that world, which alone may destroy it; it only stops being the instance.
void LuaManager::Awake() {
  if (LuaManager* previous = Instance.Get(); previous != nullptr && previous != this) {
    engine::SceneObject& object = previous->GetSceneObject();
    if (&object.GetWorld() == &GetSceneObject().GetWorld()) object.GetWorld().Destroy(object);
    Instance = nullptr;
  }
  GetSceneObject().DontDestroyOnLoad();
  Instance = engine::Ref<LuaManager>(this);
}

std::optional<engine::Bytes> LuaManager::PersistentLoader(std::string& path) {
  return luahost::LoadPersistentModule(engine::Application::DataPath(), path);
}

void LuaManager::AddModuleLoaders(luahost::LuaEnvironment& env) {
  luahost::AddPersistentLoader(env, engine::Application::DataPath());
  Zerun::Zerun::OnLuaEnvCreate(env, engine::Application::ApplicationDataPath());
}

void LuaManager::Initialize() {
  // Each call opens a new environment and runs the entry module in it, so a call from that code would
  // never end.
  if (_initializing) {
    throw std::logic_error(
        "LuaManager.Initialize: called again by the code that Initialize is running (Application.init or "
        "a module it requires); Initialize starts the Lua side once, and Restart starts it again later");
  }
  _initializing = true;
  struct Finished {
    bool& flag;
    ~Finished() { flag = false; }
  } finished{_initializing};

  engine::Log::Info("[LuaManager]Initialize");
  // An environment of an earlier Initialize stays open: registered updates and the dispatch cache may
  // still hold its functions, and Lua code running in it may be the caller.
  if (_luaEnvironment) _retiredEnvironments.push_back(std::move(_luaEnvironment));
  // Stored before the entry module runs: what it builds reaches Lua through the manager's environment.
  _luaEnvironment = std::make_unique<luahost::LuaEnvironment>();
  AddModuleLoaders(*_luaEnvironment);
  try {
    _luaEnvironment->DoString("require('Application.init')", "chunk");
    CheckGlobals();
  } catch (...) {
    // The frame functions read before stay until now, so that the Lua side they belong to is torn down
    // in order; then no frame function is called until an Initialize succeeds.
    StopAfterFailedInitialize();
    throw;
  }
  ReadGlobals();
  Initialized = true;
}

void LuaManager::StopAfterFailedInitialize() {
  try {
    Teardown();
  } catch (const std::exception& error) {
    engine::Log::Error(std::string("[LuaManager]Initialize: tearing the earlier Lua side down failed: ") +
                       error.what());
  }
  Initialized = false;
}

namespace {

// The globals of the contract with the Lua code, each with what the host does with it.
struct ContractGlobal {
  const char* name;
  const char* use;
};
constexpr ContractGlobal kContractGlobals[] = {
    {"LuaUpdate", "called every frame with the frame time in seconds"},
    {"LuaFixedUpdate", "called every physics step"},
    {"LuaLateUpdate", "called after every frame's updates"},
    {"LuaDestroy", "called once when the host tears the Lua side down"},
    {"LuaOnApplicationFocus", "called when the game gains or loses focus, with whether it has focus"},
    {"LuaOnApplicationPause", "called when the game pauses or resumes, with whether it is paused"},
    {"CreateLuaComponentByName", "called with a scene object and a type name, returns the instance table"},
    {"CreateLuaComponentByType", "called with a scene object and a class table, returns the instance table"},
};

}  // namespace

// Every global of the contract is called without a further check, so each must be there before the
// manager counts as initialised: one error names all that are not. A wrong "AudioManagerBridge" costs
// only the audio, so it is reported and the game runs silent.
void LuaManager::CheckGlobals() const {
  luahost::LuaEnvironment& env = *_luaEnvironment;
  lua_State* L = env.L();
  lua::StackGuard guard(L);
  env.PushGlobal("AudioManagerBridge");
  if (!lua_isnil(L, -1) && !lua_istable(L, -1)) {
    engine::Log::Error(std::string("[LuaManager]Initialize: \"AudioManagerBridge\" is a ") +
                       luaL_typename(L, -1) + ", not a table of audio functions; no audio is played");
  }
  lua_pop(L, 1);

  std::string problems;
  for (const ContractGlobal& global : kContractGlobals) {
    env.PushGlobal(global.name);
    // A table with __call is a function to the host, as it is to Lua.
    if (lua_isnil(L, -1) || !lua::Convert<lua::Function<void()>>::Is(L, -1)) {
      problems += problems.empty() ? "" : "; ";
      problems += std::string("\"") + global.name + "\" is ";
      problems += lua_isnil(L, -1) ? std::string("missing")
                                   : std::string("a ") + luaL_typename(L, -1) + ", not a function";
      problems += std::string(" (") + global.use + ")";
    }
    lua_pop(L, 1);
  }
  if (!problems.empty()) {
    throw std::runtime_error("LuaManager.Initialize: Application.init must define these global functions: " +
                             problems);
  }
}

void LuaManager::ReadGlobals() {
  luahost::LuaEnvironment& env = *_luaEnvironment;
  _luaUpdate = GlobalAs<decltype(_luaUpdate)>(env, "LuaUpdate");
  _luaFixedUpdate = GlobalAs<decltype(_luaFixedUpdate)>(env, "LuaFixedUpdate");
  _luaLateUpdate = GlobalAs<decltype(_luaLateUpdate)>(env, "LuaLateUpdate");
  _luaDestroy = GlobalAs<decltype(_luaDestroy)>(env, "LuaDestroy");
  _luaOnApplicationFocus = GlobalAs<decltype(_luaOnApplicationFocus)>(env, "LuaOnApplicationFocus");
  _luaOnApplicationPause = GlobalAs<decltype(_luaOnApplicationPause)>(env, "LuaOnApplicationPause");
  _createLuaComponentByNameHandler =
      GlobalAs<decltype(_createLuaComponentByNameHandler)>(env, "CreateLuaComponentByName");
  _createLuaComponentByTypeHandler =
      GlobalAs<decltype(_createLuaComponentByTypeHandler)>(env, "CreateLuaComponentByType");
  // Anything but a table was reported by CheckGlobals and counts as none.
  lua_State* L = env.L();
  env.PushGlobal("AudioManagerBridge");
  lua::Table audio = lua_istable(L, -1) ? lua::Table(L, -1) : lua::Table();
  lua_pop(L, 1);
  ILuaAudioManager::Instance = audio ? std::make_shared<LuaAudioManagerBridge>(std::move(audio)) : nullptr;
}

void LuaManager::ClearCallables() {
  _luaUpdate = {};
  _luaFixedUpdate = {};
  _luaLateUpdate = {};
  _luaDestroy = {};
  _luaOnApplicationFocus = {};
  _luaOnApplicationPause = {};
  _createLuaComponentByNameHandler = {};
  _createLuaComponentByTypeHandler = {};
}

void LuaManager::Update() {
  if (!Initialized) {
    // Only the updates: the tick and the collections belong to the game's environment.
    if (runUpdatesWithoutGame && m_updateCount > 0) UpdatePass(engine::Time::DeltaTime());
    return;
  }
  float dt = engine::Time::DeltaTime();
  float timeScale = engine::Time::TimeScale();
  float a = timeScale > 0 ? dt / timeScale : dt;
  _luaUpdate(a);
  UpdatePass(dt);
  m_fDt += a;
  if (m_fDt > 1.0f) {
    m_fDt -= 1.0f;
    _luaEnvironment->Tick();
  }
  m_collectGarbageTimer += engine::Time::UnscaledDeltaTime();
  if (m_collectGarbageTimer >= 30.0f) {
    _luaEnvironment->FullGc();
    m_collectGarbageTimer = 0;
  }
}

// Calls every entry of the pass list, in order, with dt; an error ends the pass. Runs inside one
// protected call, so the frame pays for one error boundary instead of one per entry. Nothing here owns
// C++ resources across lua_call, whose errors unwind with longjmp; every entry was checked to belong to
// this environment, and stays referenced until the pass ends, so pushing it cannot fail. A component's
// update record is called as record[1](record[2], dt), so that its "Update" gets its table with nothing
// in between.
int LuaManager::RunUpdatePass(lua_State* L) {
  const auto* entries = static_cast<const std::vector<PassEntry>*>(lua_touserdata(L, 1));
  const lua_Number dt = lua_tonumber(L, 2);
  for (const PassEntry& entry : *entries) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, entry.slot);
    if (entry.record) {
      lua_rawgeti(L, -1, 1);
      lua_rawgeti(L, -2, 2);
      lua_pushnumber(L, dt);
      lua_call(L, 2, 0);
      lua_pop(L, 1);
    } else {
      lua_pushnumber(L, dt);
      lua_call(L, 1, 0);
    }
  }
  return 0;
}

// Walks the list as it was when the pass began: entries registered during the pass run from the next
// frame on, and one removed during the pass still runs in it.
void LuaManager::UpdatePass(float dt) {
  if (m_updateCount == 0) return;
  if (!_passing) CompactUpdates();
  lua_State* L = _luaEnvironment ? _luaEnvironment->L() : nullptr;
  lua::detail::StateData* here = L != nullptr ? lua::detail::Data(L) : nullptr;
  bool allHere = here != nullptr;
  _passEntries.clear();
  for (const RegisteredUpdate& entry : m_rgUpdateActions) {
    if (!entry.action) continue;  // removed
    const lua::Ref& ref = *entry.action.GetRef();
    if (ref.Data() != here) {
      allHere = false;
      break;
    }
    _passEntries.push_back({ref.Slot(), entry.record});
  }
  if (allHere) {
    // The list holds registry slots; UnregisterUpdate keeps what it removes alive until the pass ends.
    _passing = true;
    struct EndOfPass {
      LuaManager& manager;
      ~EndOfPass() {
        manager._passing = false;
        manager._passEntries.clear();
        manager._removedDuringPass.clear();
      }
    } end{*this};
    lua_pushcfunction(L, &LuaManager::RunUpdatePass);
    lua_pushlightuserdata(L, &_passEntries);
    lua_pushnumber(L, dt);
    lua::ProtectedCall(L, 2, 0);
    return;
  }
  // Entries of an environment a restart left behind, or of a script's, run one by one, each in its own
  // environment (a record is callable itself), from a copy that shares their references.
  std::vector<UpdateAction> copy;
  copy.reserve(m_rgUpdateActions.size());
  for (const RegisteredUpdate& entry : m_rgUpdateActions) {
    if (entry.action) copy.push_back(entry.action);
  }
  for (const UpdateAction& action : copy) action(dt);
}

void LuaManager::FixedUpdate() {
  if (Initialized) _luaFixedUpdate();
}

void LuaManager::LateUpdate() {
  if (Initialized) _luaLateUpdate();
}

void LuaManager::OnApplicationPause(bool bPaused) {
  if (Initialized) _luaOnApplicationPause(bPaused);
}

void LuaManager::OnApplicationFocus(bool bHasFocus) {
  if (Initialized) _luaOnApplicationFocus(bHasFocus);
}

// An empty entry would fail every frame and end the pass before the entries after it.
void LuaManager::RegisterUpdate(UpdateAction update) {
  if (!update) {
    throw std::invalid_argument(
        "LuaManager.RegisterUpdate: the update is nil; pass the function to call every frame with the frame "
        "time");
  }
  AddUpdate(std::move(update), false);
}

void LuaManager::RegisterUpdateRecord(UpdateAction record) {
  if (!record) throw std::invalid_argument("LuaManager.RegisterUpdateRecord: no update record");
  AddUpdate(std::move(record), true);
}

void LuaManager::AddUpdate(UpdateAction action, bool record) {
  m_rgUpdateActions.push_back({std::move(action), record});
  ++m_updateCount;
}

// The first entry equal to `update` is the one of the lowest place among those of its function. Entries
// join the index at the first removal after they were added, so registering costs nothing more, and the
// removals between two compactions share one index.
void LuaManager::UnregisterUpdate(const UpdateAction& update) {
  if (!update) return;  // never registered
  if (m_updateIndexed < m_rgUpdateActions.size()) {
    if (m_updateIndexed == 0) m_updateIndex.reserve(m_rgUpdateActions.size());
    for (std::size_t i = m_updateIndexed; i < m_rgUpdateActions.size(); ++i) {
      if (m_rgUpdateActions[i].action) m_updateIndex.emplace(m_rgUpdateActions[i].action.Identity(), i);
    }
    m_updateIndexed = m_rgUpdateActions.size();
  }
  auto [begin, end] = m_updateIndex.equal_range(update.Identity());
  auto first = end;
  for (auto it = begin; it != end; ++it) {
    if (m_rgUpdateActions[it->second].action == update && (first == end || it->second < first->second)) {
      first = it;
    }
  }
  if (first == end) return;
  RegisteredUpdate& entry = m_rgUpdateActions[first->second];
  m_updateIndex.erase(first);
  if (_passing) _removedDuringPass.push_back(std::move(entry.action));
  entry.action = {};
  --m_updateCount;
  // Compacting renumbers the entries, which a pass under way must not see.
  if (!_passing && m_rgUpdateActions.size() > 64 && m_updateCount < m_rgUpdateActions.size() / 2) {
    CompactUpdates();
  }
}

void LuaManager::CompactUpdates() {
  if (m_updateCount == m_rgUpdateActions.size()) return;
  std::erase_if(m_rgUpdateActions, [](const RegisteredUpdate& entry) { return !entry.action; });
  m_updateIndex.clear();
  m_updateIndexed = 0;
}

namespace {

// The entry module's constructors are read by Initialize and dropped again by the teardown.
void RequireConstructor(bool present, const char* name) {
  if (present) return;
  throw std::logic_error(fmt::format(
      "LuaManager.{0}: Initialize has not run (or the Lua side has stopped), so there is no \"{0}\" of the "
      "entry module to call",
      name));
}

}  // namespace

lua::Ref LuaManager::CreateLuaComponentByName(engine::SceneObject* go, const std::string& typeName) {
  return LuaComponentConstructor()(go, typeName);
}

const lua::Function<lua::Ref(engine::SceneObject*, std::string)>& LuaManager::LuaComponentConstructor()
    const {
  RequireConstructor(static_cast<bool>(_createLuaComponentByNameHandler), "CreateLuaComponentByName");
  return _createLuaComponentByNameHandler;
}

lua::Ref LuaManager::CreateLuaComponentByType(engine::SceneObject* go, const lua::Ref& type) {
  RequireConstructor(static_cast<bool>(_createLuaComponentByTypeHandler), "CreateLuaComponentByType");
  return _createLuaComponentByTypeHandler(go, type.Clone());
}

void LuaManager::HostCallLuaMethod(const std::string& scriptName, const std::string& funcName,
                                   lua::Ref argv) {
  if (!_luaEnvironment || _luaEnvironment->IsDisposed()) {
    throw std::logic_error("HostCallLuaMethod: LuaManager has no Lua environment; call Initialize first");
  }
  std::string key = scriptName + funcName;
  auto it = _cacheCallLuaFuncDic.find(key);
  if (it == _cacheCallLuaFuncDic.end()) {
    it = _cacheCallLuaFuncDic.emplace(key, GlobalAs<HostCallLuaFunc>(*_luaEnvironment, "HostCallLuaMethod"))
             .first;
  }
  it->second(scriptName, funcName, std::move(argv));
}

int LuaManager::GetMemory() const {
  if (!_luaEnvironment || _luaEnvironment->IsDisposed()) return 0;
  return _luaEnvironment->MemoryKilobytes() << 10;
}

// The fixed order in which the Lua side is let go: UI-destroy functions of the Lua components, every
// DisposableBehaviour, the event triggers' callables, then "LuaDestroy".
void LuaManager::Teardown() {
  if (!Initialized) return;
  engine::World& world = GetSceneObject().GetWorld();
  auto runSteps = [&world](TeardownStage stage) {
    if (auto* steps = world.FindService<luahost::TeardownSteps>()) steps->Run(stage);
  };
  runSteps(TeardownStage::UIDestroy);
  for (DisposableBehaviour* disposable : world.FindObjectsOfType<DisposableBehaviour>(true)) {
    disposable->LuaDispose();
  }
  runSteps(TeardownStage::ClearEventTriggers);
  // Torn down afterwards even when "LuaDestroy" fails.
  struct FinishTeardown {
    LuaManager& manager;
    ~FinishTeardown() {
      manager.Initialized = false;
      manager.ClearCallables();
    }
  } finish{*this};
  _luaDestroy();
}

void LuaManager::OnDisable() {
  Teardown();
}

void LuaManager::Restart() {
  Teardown();
  engine::Ref<LuaManager> self(this);
  // A zero delay that ignores the time scale: the next frame, even while the game is paused.
  tween::Tweens::DelayedCall(
      0,
      [self] {
        if (LuaManager* manager = self.Get()) manager->Initialize();
      },
      /*ignoreTimeScale=*/true);
}

void LuaManager::OnDestroy() {
  // Every environment this manager opened, oldest first: those an Initialize replaced or that failed,
  // then the current one. Their core archives close with the manager; those of other managers stay open.
  std::vector<std::unique_ptr<luahost::LuaEnvironment>> environments = std::move(_retiredEnvironments);
  _retiredEnvironments.clear();
  if (_luaEnvironment) environments.push_back(std::move(_luaEnvironment));
  for (const auto& environment : environments) {
    Zerun::Zerun::OnLuaEnvDestroy(*environment);
    if (disposeLuaEnvWhenDestroy) environment->Dispose();
  }
  // Environments not disposed outlive the manager, as Lua functions held elsewhere may still be called;
  // they go with the world.
  if (!disposeLuaEnvWhenDestroy && !environments.empty()) {
    auto& kept = GetSceneObject().GetWorld().Service<luahost::KeptEnvironments>();
    for (auto& environment : environments) kept.Keep(std::move(environment));
  }
  if (Instance.Get() == this) Instance = nullptr;
}
