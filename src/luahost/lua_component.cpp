#include "luahost/lua_component.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "lua/boundary.h"
#include "lua/convert.h"
#include "lua/function.h"
#include "lua/protected_call.h"
#include "lua/stack_guard.h"
#include "lua/state.h"
#include "luahost/lua_manager.h"
#include "luahost/reference_container.h"
#include "luahost/teardown_steps.h"
#include "luahost/update_records.h"

namespace {

// The first step of the Lua side's teardown in one world: every Lua component's UI-destroy function,
// active or not. Made when a component of the world is first bound, since only bound ones have one.
class LuaComponentTeardown {
 public:
  explicit LuaComponentTeardown(engine::World& world)
      : step_(LuaManager::AddTeardownStep(world, luahost::TeardownStage::UIDestroy, [&world] {
          for (LuaComponent* component : world.FindObjectsOfType<LuaComponent>(true)) component->UIDestroy();
        })) {}

 private:
  luahost::TeardownStep step_;
};

// ---- The registered update -----------------------------------------------------------------------

int UpdateThroughHost(lua_State* L, void* component) {
  static_cast<LuaComponent*>(component)->LuaUpdate(static_cast<float>(lua_tonumber(L, 2)));
  return 0;
}

// The first slot of an update record whose component has no "Update" in the record's environment now:
// called with the component (a light userdata; nil once it is gone) and dt, it goes through LuaUpdate.
int CallUpdateThroughHost(lua_State* L) {
  auto* component = static_cast<LuaComponent*>(lua_touserdata(L, 1));
  if (component == nullptr || !component->IsAlive()) return 0;
  int n = lua::detail::Run(L, &UpdateThroughHost, component);
  return n >= 0 ? n : lua::detail::Raise(L, n);
}

// Sets both slots of the record on the top: a light C function and a light userdata, which need no
// memory, so this never raises an error.
void PointRecordThroughHost(lua_State* L, LuaComponent* component) {
  lua_pushcfunction(L, &CallUpdateThroughHost);
  lua_rawseti(L, -2, 1);
  if (component != nullptr) {
    lua_pushlightuserdata(L, component);
  } else {
    lua_pushnil(L);
  }
  lua_rawseti(L, -2, 2);
}

lua::Function<void(float)> MakeUpdateRecord(lua_State* L) {
  int slot = LUA_NOREF;
  lua::detail::ProtectedPush(L, [&slot](lua_State* S) {
    luahost::PushNewUpdateRecord(S);
    slot = luaL_ref(S, LUA_REGISTRYINDEX);  // taken here, under the protection
    return 0;
  });
  return lua::Function<void(float)>::FromRef(lua::Ref::Adopt(L, slot));
}

// A record of a closed environment is never called again, and one of an open environment must not reach
// a component that is gone.
void DetachUpdateRecord(const lua::Function<void(float)>& record) {
  lua_State* L = record.State();
  if (L == nullptr) return;
  lua::StackGuard guard(L);
  record.Push(L);
  PointRecordThroughHost(L, nullptr);
  lua_pop(L, 1);
}

// ---- Binding ---------------------------------------------------------------------------------------

// The functions binding reads, for the slots from 2 on.
constexpr const char* kFunctionNames[] = {"Awake",  "Start",     "OnEnable",   "OnDisable",
                                          "Update", "OnDestroy", "OnUIDestroy"};
constexpr int kSlotCount = 8;

// The object as a T when it is one. T is final, so comparing the exact type answers what a dynamic_cast
// would, without its walk through the hierarchy for every reference bound.
template <class T>
T* ExactlyA(engine::Object* object) {
  static_assert(std::is_final_v<T>);
  return object != nullptr && typeid(*object) == typeid(T) ? static_cast<T*>(object) : nullptr;
}

}  // namespace

LuaComponent::LuaComponent() = default;

LuaComponent::~LuaComponent() {
  // The update record lives in Lua as long as something holds it; it must not reach this component.
  // Detached last: clearing the binding points it back at the component.
  ClearBinding();
  DetachUpdateRecord(update_record_);
}

std::string LuaComponent::Describe() const {
  return fmt::format("{} (LuaComponent)", Name());
}

void LuaComponent::Init() {
  if (m_bIsInitd || !GetSceneObject().IsAlive()) return;
  if (m_type.empty()) {
    engine::Log::Error(fmt::format("[Others]lua type is not specified on {0}", Describe()));
    return;
  }
  // Set already: this component is being bound, and one it refers to refers back.
  if (m_table) return;
  const auto& constructor = LuaManager::Required("LuaComponent.Init").LuaComponentConstructor();
  Bind(constructor.State(), &constructor, nullptr);
}

lua::Table LuaComponent::GetLuaTable() {
  Init();
  return m_table.Clone();
}

void LuaComponent::SetLuaTable(lua::Table lt) {
  if (!lt) throw std::invalid_argument(fmt::format("LuaComponent.SetLuaTable: no table for {}", Describe()));
  Bind(lt.State(), nullptr, &lt);
}

// The whole binding is one protected call: the table, from the constructor or as given, its values
// (binding the components they refer to on the way) and its functions.
void LuaComponent::Bind(lua_State* L, const Constructor* constructor, const lua::Table* given) {
  BeginBinding(L);
  lua::StackGuard guard(L);
  FoundFunctions found;
  lua::detail::ProtectedPush(L, [&](lua_State* S) {
    if (given != nullptr) {
      given->Push(S);
    } else {
      PushNewInstance(S, *constructor);
    }
    const int table = lua_gettop(S);
    lua_pushvalue(S, table);
    // Set before the values are, so that a component it refers to that refers back finds it.
    m_table = lua::Table::FromRef(lua::Ref::Adopt(S, luaL_ref(S, LUA_REGISTRYINDEX)));
    SetFieldsAt(S, table);
    found = ReadFunctionsAt(S, table);
    lua_settop(S, 0);
    return 0;
  });
  EndBinding(found);
}

std::string LuaComponent::NoTableMessage() const {
  return fmt::format("LuaComponent.Init: CreateLuaComponentByName gave no table for '{}' on {}", m_type,
                     Describe());
}

void LuaComponent::BeginBinding(lua_State* L) {
  GetSceneObject().GetWorld().Service<LuaComponentTeardown>();
  // The registered update goes through the host until binding has finished.
  ClearBinding();
  if (m_binding.Data() != lua::detail::Data(L)) m_binding.Reset();  // of another environment
}

// Under protection, as a host call of a Lua function is made: an error is a lua::Error with its
// traceback. Leaves the new table on the top.
void LuaComponent::PushNewInstance(lua_State* S, const Constructor& constructor) {
  lua_pushcfunction(S, &lua::detail::MessageHandler);
  constructor.Push(S);
  lua::Push(S, &GetSceneObject());
  lua_pushlstring(S, m_type.data(), m_type.size());
  lua::detail::CallWithHandler(S, 2, 1, -4);
  lua_remove(S, -2);  // the handler
  if (lua_istable(S, -1)) return;
  if (lua_isnil(S, -1)) throw std::runtime_error(NoTableMessage());
  throw lua::TypeError(lua::Expected(S, -1, "table"));
}

// Under protection: references in list order, a flagged container's entries in place of the container,
// then the texts, each through __newindex as any Lua assignment, so later entries overwrite earlier ones of
// the same name and texts overwrite references. The lists are read by index as they are at each step,
// since Lua code run on the way (the constructor of a component bound on the way, a metamethod) may change
// them, and a container is found again for each of its entries, since that code may destroy it.
void LuaComponent::SetFieldsAt(lua_State* S, int table) {
  for (std::size_t i = 0; i < m_objectReference.size(); ++i) {
    if (FlaggedContainer(i) == nullptr) {
      SetReferenceAt(S, table, m_objectReference[i]);
      continue;
    }
    // One level deep: a container inside is set as the object it is.
    for (std::size_t k = 0;; ++k) {
      const ReferenceContainer* container = FlaggedContainer(i);
      if (container == nullptr || !container->m_objectReference ||
          k >= container->m_objectReference->size()) {
        break;
      }
      SetReferenceAt(S, table, (*container->m_objectReference)[k]);
    }
  }
  for (std::size_t i = 0; i < m_strings.size(); ++i) {
    const String& text = m_strings[i];
    lua_pushlstring(S, text.name.data(), text.name.size());
    lua::Push(S, text.value);
    lua_settable(S, table);
  }
}

const ReferenceContainer* LuaComponent::FlaggedContainer(std::size_t index) const {
  if (index >= m_objectReference.size()) return nullptr;
  const auto* container = ExactlyA<ReferenceContainer>(m_objectReference[index].value.Get());
  return container != nullptr && container->IsNeedSetValueToLua ? container : nullptr;
}

// Under protection: one entry; a Lua component is set as its table, bound first unless it is being bound
// already.
void LuaComponent::SetReferenceAt(lua_State* S, int table, const ObjectReference& entry) {
  lua_pushlstring(S, entry.name.data(), entry.name.size());
  if (auto* component = ExactlyA<LuaComponent>(entry.value.Get())) {
    component->Init();  // runs Lua code: `entry` may be gone afterwards
    component->m_table.Push(S);
  } else {
    lua::Push(S, entry.value.Get());
  }
  lua_settable(S, table);
}

// Under protection: reads the functions through the table's metatable, as any field access, so class
// functions are found, and "__meta"; a field that holds something else than a function is a
// lua::TypeError. They go into the binding table, a new one unless the component has one of this
// environment.
LuaComponent::FoundFunctions LuaComponent::ReadFunctionsAt(lua_State* S, int table) const {
  FoundFunctions found;
  const bool fresh = m_binding.IsNil();
  if (fresh) {
    lua_createtable(S, kSlotCount, 0);
  } else {
    m_binding.Push(S);
  }
  const int binding = lua_gettop(S);
  lua_pushvalue(S, table);
  lua_rawseti(S, binding, kTable);
  for (int slot = kAwake; slot <= kOnUIDestroy; ++slot) {
    const char* name = kFunctionNames[slot - kAwake];
    lua_getfield(S, table, name);
    if (!lua_isnil(S, -1)) {
      if (!lua::detail::IsCallable(S, -1)) {
        throw lua::TypeError(std::string("field '") + name + "': " + lua::Expected(S, -1, "function"));
      }
      found.functions |= 1u << slot;
    }
    lua_rawseti(S, binding, slot);
  }
  lua_getfield(S, table, "__meta");
  found.meta = lua::Table::IdentityAt(S, -1);
  lua_settop(S, binding);
  if (fresh) found.binding = luaL_ref(S, LUA_REGISTRYINDEX);
  return found;
}

void LuaComponent::EndBinding(const FoundFunctions& found) {
  if (found.binding != LUA_NOREF) m_binding = lua::Ref::Adopt(m_table.State(), found.binding);
  m_functions = found.functions;
  m_metaHash = found.meta;
  m_bIsInitd = true;
  SyncUpdateRecord();
}

// The record calls "Update" itself while the component has one in the environment the record belongs
// to; otherwise, through LuaUpdate. Rewriting the record's two slots never allocates.
void LuaComponent::SyncUpdateRecord() {
  lua_State* L = update_record_.State();
  if (L == nullptr) return;
  lua::StackGuard guard(L);
  update_record_.Push(L);
  if (Has(kUpdate) && m_binding.Data() == lua::detail::Data(L)) {
    m_binding.Push(L);
    lua_rawgeti(L, -1, kUpdate);
    lua_rawseti(L, -3, 1);
    lua_rawgeti(L, -1, kTable);
    lua_rawseti(L, -3, 2);
    lua_pop(L, 1);
  } else {
    PointRecordThroughHost(L, this);
  }
  lua_pop(L, 1);
}

void LuaComponent::CallFunction(Slot slot, const float* dt, bool take) {
  lua_State* L = m_binding.LiveState("LuaComponent");
  lua::StackGuard guard(L);
  if (!lua_checkstack(L, 5)) throw std::runtime_error("Lua stack overflow");
  lua_pushcfunction(L, &lua::detail::MessageHandler);
  m_binding.Push(L);
  lua_rawgeti(L, -1, slot);
  lua_rawgeti(L, -2, kTable);
  if (take) {
    lua_pushnil(L);
    lua_rawseti(L, -4, slot);
    m_functions &= ~(1u << slot);
  }
  lua_remove(L, -3);
  int args = 1;
  if (dt != nullptr) {
    lua_pushnumber(L, *dt);
    ++args;
  }
  lua::detail::CallWithHandler(L, args, 0, -(args + 2));
  lua_pop(L, 1);
}

void LuaComponent::ClearBinding() {
  m_functions = 0;
  SyncUpdateRecord();
  lua_State* L = m_binding.State();
  if (L == nullptr) return;
  lua::StackGuard guard(L);
  m_binding.Push(L);
  // Setting slots to nil never allocates.
  for (int slot = kTable; slot <= kOnUIDestroy; ++slot) {
    lua_pushnil(L);
    lua_rawseti(L, -2, slot);
  }
  lua_pop(L, 1);
}

// ---- Lifecycle ---------------------------------------------------------------------------------------

void LuaComponent::Awake() {
  Init();
  if (Has(kAwake)) CallFunction(kAwake);
}

void LuaComponent::Start() {
  if (Has(kStart)) CallFunction(kStart);
}

void LuaComponent::OnEnable() {
  if (Has(kOnEnable)) CallFunction(kOnEnable);
  if (Has(kUpdate)) Register();
}

void LuaComponent::OnDisable() {
  if (Has(kOnDisable)) CallFunction(kOnDisable);
  if (Has(kUpdate)) Unregister();
}

void LuaComponent::OnDestroy() {
  DisposableBehaviour::OnDestroy();
  // Disposed while registered (a teardown disposes enabled components): a destroyed component has no
  // update to run any more.
  Unregister();
}

void LuaComponent::Register() {
  LuaManager& manager = LuaManager::Required("LuaComponent.OnEnable");
  if (manager.LuaEnvironment() == nullptr) {
    throw std::logic_error("LuaComponent.OnEnable: the LuaManager has no Lua environment");
  }
  lua_State* L = manager.LuaEnvironment()->L();
  // One per environment: it calls functions of the environment it runs in.
  if (!update_record_ || update_record_.GetRef()->Data() != lua::detail::Data(L)) {
    DetachUpdateRecord(update_record_);
    update_record_ = MakeUpdateRecord(L);
    SyncUpdateRecord();
  }
  manager.RegisterUpdateRecord(update_record_);
  registered_with_ = &manager;
}

void LuaComponent::Unregister() {
  if (LuaManager* manager = registered_with_.Get()) manager->UnregisterUpdate(update_record_);
  registered_with_ = nullptr;
}

void LuaComponent::LuaUpdate(float dt) {
  Init();
  if (!m_table) {
    engine::Log::Error("[Others]LuaTable is null " + m_type);
    return;
  }
  if (Has(kUpdate)) CallFunction(kUpdate, &dt);
}

void LuaComponent::UIDestroy() {
  // Taken from the binding as it is called, so that it runs at most once.
  if (Has(kOnUIDestroy) && m_table) CallFunction(kOnUIDestroy, nullptr, /*take=*/true);
}

void LuaComponent::LuaDispose() {
  // Dropped even when "OnDestroy" fails, so that a teardown leaves no Lua value behind.
  struct Drop {
    LuaComponent& component;
    ~Drop() {
      component.ClearBinding();
      component.m_table = lua::Table();
    }
  } drop{*this};
  if (Has(kOnDestroy) && m_table) CallFunction(kOnDestroy);
}

// ---- Named values ------------------------------------------------------------------------------------

void LuaComponent::Call(const std::string& funName) {
  if (!m_table) return;
  try {
    auto function = m_table.Get<lua::Function<void(const lua::Table&)>>(funName);
    if (function) function(m_table);
  } catch (const lua::TypeError&) {
    engine::Log::Error("找不到该方法：" + m_type + ":" + funName + "()");
  }
}

void LuaComponent::SetStrings(const std::string& name, std::optional<std::string> value) {
  for (String& text : m_strings) {
    if (text.name != name) continue;
    text.value = value;
    if (m_table) m_table.Set(name, value);
    return;
  }
  m_strings.push_back({name, std::move(value)});
}

void LuaComponent::SetValueForName(const std::string& name, const Value& value) {
  for (ObjectReference& reference : m_objectReference) {
    if (reference.name != name) continue;
    engine::Object* const* object = std::get_if<engine::Object*>(&value);
    reference.value = object != nullptr ? *object : nullptr;
    if (m_table) m_table.Set(name, reference.value.Get());
    return;
  }
  for (String& text : m_strings) {
    if (text.name != name) continue;
    const std::string* given = std::get_if<std::string>(&value);
    text.value = given != nullptr ? std::optional<std::string>(*given) : std::nullopt;
    if (m_table) m_table.Set(name, text.value);
    return;
  }
}

engine::Object* LuaComponent::GetObject(const std::string& key) const {
  for (const ObjectReference& reference : m_objectReference) {
    if (reference.name == key) return reference.value.Get();
  }
  return nullptr;
}

std::string LuaComponent::CastMessage(const std::string& key, const engine::Object& value,
                                      const std::string& wanted) const {
  return fmt::format("LuaComponent.GetObject: '{}' of {} is a {}, not a {}", key, Describe(),
                     engine::TypeName(typeid(value)), wanted);
}

void LuaComponent::RemoveString(const std::string& /*name*/) {
  engine::Log::Error("It is editor-only method");
}

void LuaComponent::AddEventListener(const std::string& /*ev*/, const std::string& /*funName*/) {}

void LuaComponent::AddObjectReference(const ObjectReference& /*objRef*/) {}
