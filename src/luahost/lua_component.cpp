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

// A value waiting to be set in the table: an engine object (or nil), or a text (or nil).
struct PendingField {
  const std::string* name;
  engine::Ref<engine::Object> object;
  const std::optional<std::string>* text = nullptr;
};

// Sets the fields in order, in one protected call: through __newindex, as any Lua assignment.
void SetFields(const lua::Table& table, const std::vector<PendingField>& fields) {
  if (fields.empty()) return;
  lua_State* L = table.State();
  lua::StackGuard guard(L);
  lua::detail::ProtectedPush(L, [&table, &fields](lua_State* S) {
    table.Push(S);
    for (const PendingField& field : fields) {
      lua_pushlstring(S, field.name->data(), field.name->size());
      if (field.text != nullptr) {
        lua::Push(S, *field.text);
      } else {
        lua::Push(S, field.object.Get());
      }
      lua_settable(S, -3);
    }
    lua_pop(S, 1);
    return 0;
  });
}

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
  if (BindsComponentsOnTheWay()) {
    lua::Ref made = constructor(&GetSceneObject(), m_type);
    if (made.IsNil()) throw std::runtime_error(NoTableMessage());
    SetLuaTable(lua::Table::FromRef(std::move(made)));
    return;
  }
  // Nothing to bind on the way, so no Lua code but the constructor's and the table's own metamethods
  // runs: the whole binding is one protected call.
  lua_State* L = constructor.State();
  BeginBinding(L);
  lua::StackGuard guard(L);
  FoundFunctions found;
  lua::detail::ProtectedPush(L, [&](lua_State* S) {
    PushNewInstance(S, constructor);
    const int table = lua_gettop(S);
    lua_pushvalue(S, table);
    m_table = lua::Table::FromRef(lua::Ref::Adopt(S, luaL_ref(S, LUA_REGISTRYINDEX)));
    SetFieldsAt(S, table);
    found = ReadFunctionsAt(S, table);
    lua_settop(S, 0);
    return 0;
  });
  EndBinding(found);
}

lua::Table LuaComponent::GetLuaTable() {
  Init();
  return m_table.Clone();
}

void LuaComponent::SetLuaTable(lua::Table lt) {
  if (!lt) throw std::invalid_argument(fmt::format("LuaComponent.SetLuaTable: no table for {}", Describe()));
  BeginBinding(lt.State());
  m_table = std::move(lt);
  PushValues();
  ReadFunctions();
}

std::string LuaComponent::NoTableMessage() const {
  return fmt::format("LuaComponent.Init: CreateLuaComponentByName gave no table for '{}' on {}", m_type,
                     Describe());
}

bool LuaComponent::BindsComponentsOnTheWay() const {
  return std::any_of(m_objectReference.begin(), m_objectReference.end(), [](const ObjectReference& entry) {
    engine::Object* value = entry.value.Get();
    const ReferenceContainer* container = ExactlyA<ReferenceContainer>(value);
    return ExactlyA<LuaComponent>(value) != nullptr ||
           (container != nullptr && container->IsNeedSetValueToLua);
  });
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

// Under protection: the references in list order, then the texts, each through __newindex as any Lua
// assignment. The lists are read by index as they are now, since a metamethod's Lua code may change them.
void LuaComponent::SetFieldsAt(lua_State* S, int table) const {
  for (std::size_t i = 0; i < m_objectReference.size(); ++i) {
    const ObjectReference& entry = m_objectReference[i];
    lua_pushlstring(S, entry.name.data(), entry.name.size());
    lua::Push(S, entry.value.Get());
    lua_settable(S, table);
  }
  for (std::size_t i = 0; i < m_strings.size(); ++i) {
    const String& text = m_strings[i];
    lua_pushlstring(S, text.name.data(), text.name.size());
    lua::Push(S, text.value);
    lua_settable(S, table);
  }
}

// References in list order, a flagged container's entries in place of the container, then the texts:
// later entries overwrite earlier ones of the same name, and texts overwrite references. The lists are
// copied first, as binding another component runs Lua code that may change them; fields are set in
// batches, each set before another component is bound.
void LuaComponent::PushValues() {
  const std::vector<ObjectReference> references = m_objectReference;
  const std::vector<String> strings = m_strings;
  std::vector<PendingField> pending;
  auto push = [&](const ObjectReference& entry) {
    if (auto* component = ExactlyA<LuaComponent>(entry.value.Get())) {
      SetFields(m_table, pending);
      pending.clear();
      component->Init();
      m_table.Set(entry.name, component->m_table);
    } else {
      pending.push_back({&entry.name, entry.value});
    }
  };
  for (const ObjectReference& entry : references) {
    auto* container = ExactlyA<ReferenceContainer>(entry.value.Get());
    if (container == nullptr || !container->IsNeedSetValueToLua) {
      push(entry);
      continue;
    }
    // One level deep: a container inside is pushed as the object it is.
    if (!container->m_objectReference) continue;
    const std::vector<ObjectReference> inner = *container->m_objectReference;
    for (const ObjectReference& entryInside : inner) push(entryInside);
    SetFields(m_table, pending);
    pending.clear();
  }
  for (const String& text : strings) pending.push_back({&text.name, nullptr, &text.value});
  SetFields(m_table, pending);
}

void LuaComponent::ReadFunctions() {
  lua_State* L = m_table.State();
  lua::StackGuard guard(L);
  FoundFunctions found;
  lua::detail::ProtectedPush(L, [&](lua_State* S) {
    m_table.Push(S);
    found = ReadFunctionsAt(S, lua_gettop(S));
    lua_settop(S, 0);
    return 0;
  });
  EndBinding(found);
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
