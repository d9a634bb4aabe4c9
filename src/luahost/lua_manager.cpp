#include "luahost/lua_manager.h"

#include <stdexcept>

#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/world.h"
#include "lua/stack_guard.h"
#include "lua/table.h"
#include "luahost/core_archive_loader.h"
#include "luahost/disposable_behaviour.h"
#include "luahost/kept_environments.h"
#include "luahost/lua_audio_manager.h"
#include "luahost/persistent_loader.h"
#include "luahost/update_records.h"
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

// The newest manager wins: an older one is destroyed with its scene object.
void LuaManager::Awake() {
  if (LuaManager* previous = Instance.Get(); previous != nullptr && previous != this) {
    engine::World::Current().Destroy(previous->GetSceneObject());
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
    if (runUpdatesWithoutGame && !m_rgUpdateActions.empty()) UpdatePass(engine::Time::DeltaTime());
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

// Every entry of a copy of the registered list, in order, with dt; an error ends the pass. The entries
// of the manager's environment run in one protected call of one Lua loop over the pass list, which is
// that copy: rebuilt only when it went stale, and left as it is while the pass runs.
void LuaManager::UpdatePass(float dt) {
  if (m_rgUpdateActions.empty()) return;
  lua_State* L = _luaEnvironment ? _luaEnvironment->L() : nullptr;
  if (L != nullptr) {
    if (_passList.Data() != lua::detail::Data(L) && _passForm != PassList::Foreign) _passForm = PassList::Stale;
    if (_passForm == PassList::Stale) RebuildPassList(L);
  }
  if (L != nullptr && _passForm != PassList::Foreign) {
    // The helpers were made by the rebuild, so reading them needs no memory.
    if (!lua_checkstack(L, 5)) throw std::runtime_error("LuaManager: Lua stack overflow");
    luahost::PushUpdateHelper(
        L, _passForm == PassList::Records ? luahost::UpdateHelper::RunRecords : luahost::UpdateHelper::RunFunctions);
    _passList.Push(L);
    lua_pushinteger(L, static_cast<lua_Integer>(_passCount));
    lua_pushnumber(L, dt);
    _passing = true;
    struct EndOfPass {
      bool& passing;
      ~EndOfPass() { passing = false; }
    } end{_passing};
    lua::ProtectedCall(L, 3, 0);
    return;
  }
  // Entries of an environment a restart left behind, or of a script's, run one by one, each in its own
  // environment.
  m_tmpUpdateActions.clear();
  for (const RegisteredUpdate& entry : m_rgUpdateActions) m_tmpUpdateActions.push_back(entry.action);
  struct ClearAfterwards {
    std::vector<UpdateAction>& list;
    ~ClearAfterwards() { list.clear(); }
  } clear{m_tmpUpdateActions};
  for (const UpdateAction& action : m_tmpUpdateActions) action(dt);
}

// The pass list of `L`'s environment from the registered list, or Foreign when an entry belongs to
// another environment.
void LuaManager::RebuildPassList(lua_State* L) {
  lua::detail::StateData* here = lua::detail::Data(L);
  bool records = false;
  for (const RegisteredUpdate& entry : m_rgUpdateActions) {
    if (entry.action.GetRef()->Data() != here) {
      _passForm = PassList::Foreign;
      return;
    }
    records = records || entry.record;
  }
  const bool reuse = _passList.Data() == here && !_passList.IsNil();
  const std::size_t before = reuse ? _passCount : 0;
  int slot = LUA_NOREF;
  lua::detail::ProtectedPush(L, [&](lua_State* S) {
    luahost::PushUpdateHelper(S, luahost::UpdateHelper::CallPlain);  // makes every helper the pass needs
    const int callPlain = lua_gettop(S);
    if (reuse) {
      _passList.Push(S);
    } else {
      lua_createtable(S, static_cast<int>(m_rgUpdateActions.size()), 0);
    }
    const int list = lua_gettop(S);
    lua_Integer i = 0;
    for (const RegisteredUpdate& entry : m_rgUpdateActions) {
      if (records && !entry.record) {
        lua_createtable(S, 2, 0);
        lua_pushvalue(S, callPlain);
        lua_rawseti(S, -2, 1);
        entry.action.Push(S);
        lua_rawseti(S, -2, 2);
      } else {
        entry.action.Push(S);
      }
      lua_rawseti(S, list, ++i);
    }
    for (auto j = static_cast<lua_Integer>(before); j > i; --j) {
      lua_pushnil(S);
      lua_rawseti(S, list, j);
    }
    if (!reuse) slot = luaL_ref(S, LUA_REGISTRYINDEX);  // taken here, under the protection
    lua_settop(S, 0);
    return 0;
  });
  if (!reuse) _passList = lua::Ref::Adopt(L, slot);
  _passCount = m_rgUpdateActions.size();
  _passForm = records ? PassList::Records : PassList::Functions;
}

// Appends an entry about to be registered, which needs no record of its own in this form.
void LuaManager::AppendToPassList(lua_State* L, const UpdateAction& action) {
  lua::detail::ProtectedPush(L, [&](lua_State* S) {
    _passList.Push(S);
    action.Push(S);
    lua_rawseti(S, -2, static_cast<lua_Integer>(_passCount) + 1);
    lua_settop(S, 0);
    return 0;
  });
  ++_passCount;
}

// Closes the gap an unregistered entry leaves; moving values between slots the list has never needs
// memory. A pass that is running keeps the list as it started.
void LuaManager::RemoveFromPassList(std::size_t index) {
  if (_passForm == PassList::Stale) return;
  lua_State* L = _passList.State();
  if (_passing || _passForm == PassList::Foreign || L == nullptr) {
    _passForm = PassList::Stale;
    return;
  }
  lua::StackGuard guard(L);
  _passList.Push(L);
  const auto count = static_cast<lua_Integer>(_passCount);
  for (auto j = static_cast<lua_Integer>(index) + 1; j < count; ++j) {
    lua_rawgeti(L, -1, j + 1);
    lua_rawseti(L, -2, j);
  }
  lua_pushnil(L);
  lua_rawseti(L, -2, count);
  lua_pop(L, 1);
  --_passCount;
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

// A pass that is running took its count before, so an entry appended now waits for the next frame.
void LuaManager::AddUpdate(UpdateAction action, bool record) {
  m_rgUpdateActions.reserve(m_rgUpdateActions.size() + 1);  // so that nothing fails once the list has it
  lua_State* L = _passList.State();
  const bool fits = (_passForm == PassList::Functions && !record) || (_passForm == PassList::Records && record);
  if (fits && L != nullptr && action.GetRef()->Data() == _passList.Data()) {
    AppendToPassList(L, action);
    m_rgUpdateActions.push_back({std::move(action), record});
    return;
  }
  if (_passForm != PassList::Foreign) _passForm = PassList::Stale;
  m_rgUpdateActions.push_back({std::move(action), record});
}

void LuaManager::UnregisterUpdate(const UpdateAction& update) {
  for (auto it = m_rgUpdateActions.begin(); it != m_rgUpdateActions.end(); ++it) {
    if (it->action == update) {
      const auto index = static_cast<std::size_t>(it - m_rgUpdateActions.begin());
      m_rgUpdateActions.erase(it);
      RemoveFromPassList(index);
      return;
    }
  }
}

lua::Ref LuaManager::CreateLuaComponentByName(engine::SceneObject* go, const std::string& typeName) {
  return _createLuaComponentByNameHandler(go, typeName);
}

lua::Ref LuaManager::CreateLuaComponentByType(engine::SceneObject* go, const lua::Ref& type) {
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
      manager._needDispose = true;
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
