#include "luahost/lua_manager.h"

#include <stdexcept>

#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/world.h"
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

void LuaManager::Initialize() {
  engine::Log::Info("[LuaManager]Initialize");
  // An environment of an earlier Initialize stays open: registered updates and the dispatch cache may
  // still hold its functions, and Lua code running in it may be the caller.
  if (_luaEnvironment) _retiredEnvironments.push_back(std::move(_luaEnvironment));
  _luaEnvironment = std::make_unique<luahost::LuaEnvironment>();
  _luaEnvironment->AddLoader([](std::string& name) { return PersistentLoader(name); });
  Zerun::Zerun::OnLuaEnvCreate(*_luaEnvironment, engine::Application::ApplicationDataPath());
  // An error here leaves the manager uninitialised: no frame function is called.
  _luaEnvironment->DoString("require('Application.init')", "chunk");
  ReadGlobals();
  Initialized = true;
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
  auto audio = GlobalAs<lua::Table>(env, "AudioManagerBridge");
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

// Calls every entry of the scratch list; an error ends the pass. Runs inside one protected call, so the
// frame pays for one error boundary instead of one per entry. Nothing here owns C++ resources across
// lua_call, whose errors unwind with longjmp; every entry was checked to belong to this environment, so
// pushing it cannot fail.
int LuaManager::RunUpdatePass(lua_State* L) {
  const auto* actions = static_cast<const std::vector<UpdateAction>*>(lua_touserdata(L, 1));
  const lua_Number dt = lua_tonumber(L, 2);
  for (const UpdateAction& action : *actions) {
    action.Push(L);
    lua_pushnumber(L, dt);
    lua_call(L, 1, 0);
  }
  return 0;
}

// Walks a copy, so entries registered during the pass run from the next frame on.
void LuaManager::UpdatePass(float dt) {
  m_tmpUpdateActions.clear();
  m_tmpUpdateActions.insert(m_tmpUpdateActions.end(), m_rgUpdateActions.begin(), m_rgUpdateActions.end());
  struct ClearAfterwards {
    std::vector<UpdateAction>& list;
    ~ClearAfterwards() { list.clear(); }
  } clear{m_tmpUpdateActions};

  lua_State* L = _luaEnvironment ? _luaEnvironment->L() : nullptr;
  bool allHere = L != nullptr;
  for (const UpdateAction& action : m_tmpUpdateActions) allHere = allHere && action.State() == L;
  if (allHere) {
    lua_pushcfunction(L, &LuaManager::RunUpdatePass);
    lua_pushlightuserdata(L, &m_tmpUpdateActions);
    lua_pushnumber(L, dt);
    lua::ProtectedCall(L, 2, 0);
    return;
  }
  // Entries of an environment a restart left behind, or of a script's, run one by one, each in its own
  // environment.
  for (const UpdateAction& action : m_tmpUpdateActions) action(dt);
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

void LuaManager::RegisterUpdate(UpdateAction update) {
  m_rgUpdateActions.push_back(std::move(update));
}

void LuaManager::UnregisterUpdate(const UpdateAction& update) {
  for (auto it = m_rgUpdateActions.begin(); it != m_rgUpdateActions.end(); ++it) {
    if (*it == update) {
      m_rgUpdateActions.erase(it);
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
  if ((Initialized || _needDispose) && disposeLuaEnvWhenDestroy && _luaEnvironment) {
    _luaEnvironment->Dispose();
  }
  // Environments not disposed outlive the manager, as Lua functions held elsewhere may still be called;
  // they go with the world.
  const bool keepCurrent = _luaEnvironment && !_luaEnvironment->IsDisposed();
  if (keepCurrent || !_retiredEnvironments.empty()) {
    auto& kept = GetSceneObject().GetWorld().Service<luahost::KeptEnvironments>();
    if (keepCurrent) kept.Keep(std::move(_luaEnvironment));
    for (auto& retired : _retiredEnvironments) kept.Keep(std::move(retired));
    _retiredEnvironments.clear();
  }
  Zerun::Zerun::OnLuaEnvDestroy();
  if (Instance.Get() == this) Instance = nullptr;
}
