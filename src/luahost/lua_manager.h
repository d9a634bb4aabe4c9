// LuaManager: the one component that owns the Lua environment and drives the Lua frame functions.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "lua/function.h"
#include "lua/ref.h"
#include "luahost/lua_environment.h"
#include "luahost/teardown_steps.h"

namespace engine {
class SceneObject;
class World;
}  // namespace engine

// Lives on the boot scene's "Lua Manager" object. Every frame, physics step and late frame it calls the
// Lua frame functions the entry module defined, runs the update functions Lua components registered,
// and keeps the Lua heap tidy: a tick for each second of accumulated frame time, a full collection every
// 30 real seconds.
class LuaManager : public engine::Behaviour {
 public:
  using UpdateAction = lua::Function<void(float)>;
  using HostCallLuaFunc = lua::Function<void(std::string, std::string, lua::Ref)>;
  using TeardownStage = luahost::TeardownStage;

  LuaManager();
  ~LuaManager() override;

  static inline engine::Ref<LuaManager> Instance;
  // The instance; without one, std::logic_error "<operation>: there is no LuaManager".
  static LuaManager& Required(const char* operation);

  bool dev = false;
  bool offline = true;
  bool disposeLuaEnvWhenDestroy = false;
  bool Initialized = false;
  // Runs the update pass every frame also while no game is initialised, for a host of Lua scripts
  // (zerun-host script): a script registers updates but has no entry module and no frame functions.
  bool runUpdatesWithoutGame = false;

  luahost::LuaEnvironment* LuaEnvironment() const { return _luaEnvironment.get(); }

  // Creates a fresh environment with the module loaders, runs the entry module and reads the globals.
  // When the entry module fails, or leaves a global function of the contract undefined, it throws, and
  // the manager is left uninitialised: a Lua side started before is torn down. Refused while running,
  // from the code it loads.
  void Initialize();
  // Tears down now and initialises again on a later frame.
  void Restart();

  // Refuses an empty (nil) update.
  void RegisterUpdate(UpdateAction update);
  // A Lua component's update: its update record (luahost/update_records.h), which the pass calls as
  // record[1](record[2], dt). Found by UnregisterUpdate as any other entry.
  void RegisterUpdateRecord(UpdateAction record);
  // Removes the first entry equal to `update`; nothing when there is none.
  void UnregisterUpdate(const UpdateAction& update);
  std::size_t UpdateCount() const { return m_updateCount; }

  lua::Ref CreateLuaComponentByName(engine::SceneObject* go, const std::string& typeName);
  // "CreateLuaComponentByName" itself, for a caller that calls it inside a protected call of its own;
  // throws as CreateLuaComponentByName does when there is none.
  const lua::Function<lua::Ref(engine::SceneObject*, std::string)>& LuaComponentConstructor() const;
  lua::Ref CreateLuaComponentByType(engine::SceneObject* go, const lua::Ref& type);
  void HostCallLuaMethod(const std::string& scriptName, const std::string& funcName, lua::Ref argv);

  // The Lua heap in bytes; 0 without an environment.
  int GetMemory() const;

  // The persistent module loader: the code files of the writable data folder, looked at on the disk.
  static std::optional<engine::Bytes> PersistentLoader(std::string& path);
  // What Initialize gives a new environment: the persistent loader (with folder listings of the
  // environment's own, the same answers as PersistentLoader), then the core archive's.
  static void AddModuleLoaders(luahost::LuaEnvironment& env);

  // A step that a component of another folder adds to the teardown of the Lua managers of `world` (their
  // Lua callables are dropped in a fixed order around LuaDispose, see Teardown), until the returned
  // handle goes.
  static luahost::TeardownStep AddTeardownStep(engine::World& world, TeardownStage stage,
                                               std::function<void()> step);

 protected:
  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 public:
  void OnApplicationPause(bool bPaused) override;
  void OnApplicationFocus(bool bHasFocus) override;

 private:
  void Teardown();
  void UpdatePass(float dt);
  static int RunUpdatePass(lua_State* L);
  void CheckGlobals() const;
  void ReadGlobals();
  void StopAfterFailedInitialize();
  void ClearCallables();

  std::unique_ptr<luahost::LuaEnvironment> _luaEnvironment;
  std::vector<std::unique_ptr<luahost::LuaEnvironment>> _retiredEnvironments;
  bool _initializing = false;
  // Start at 1.0, so the first tick comes on the first frame and the first collection after 29 s.
  float m_fDt = 1.0f;
  float m_collectGarbageTimer = 1.0f;

  lua::Function<void(float)> _luaUpdate;
  lua::Function<void()> _luaFixedUpdate;
  lua::Function<void()> _luaLateUpdate;
  lua::Function<void()> _luaDestroy;
  lua::Function<void(bool)> _luaOnApplicationFocus;
  lua::Function<void(bool)> _luaOnApplicationPause;
  lua::Function<lua::Ref(engine::SceneObject*, std::string)> _createLuaComponentByNameHandler;
  lua::Function<lua::Ref(engine::SceneObject*, lua::Ref)> _createLuaComponentByTypeHandler;

  std::unordered_map<std::string, HostCallLuaFunc> _cacheCallLuaFuncDic;

  struct RegisteredUpdate {
    UpdateAction action;
    bool record;  // a Lua component's update record
  };
  // In the order of registration; a removed entry stays as an empty action until the list is compacted,
  // so that removing one of many costs no shift of the rest.
  std::vector<RegisteredUpdate> m_rgUpdateActions;
  std::size_t m_updateCount = 0;  // the entries that are not removed
  // Where the entries are, by the Lua function they call: of the first m_updateIndexed entries, brought
  // up to date by the first removal after entries were added.
  std::unordered_multimap<const void*, std::size_t> m_updateIndex;
  std::size_t m_updateIndexed = 0;
  void AddUpdate(UpdateAction action, bool record);
  void CompactUpdates();
  // What a pass in the manager's environment walks: the registry slots of the entries as they were when
  // it began, and the entries removed since, which keep their slots until it ends.
  struct PassEntry {
    int slot;
    bool record;
  };
  std::vector<PassEntry> _passEntries;
  std::vector<UpdateAction> _removedDuringPass;
  bool _passing = false;
};
