#include "luahost/lua_component.h"

#include <fmt/format.h>

#include <stdexcept>
#include <utility>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "lua/boundary.h"
#include "lua/state.h"
#include "luahost/lua_manager.h"
#include "luahost/reference_container.h"
#include "luahost/teardown_steps.h"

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

// A registered update: a Lua function holding a weak reference to its component. It calls the table's
// "Update" itself when it can (the component bound in the environment it runs in), which spares the
// frame an error boundary per component; otherwise it goes through LuaComponent::LuaUpdate.
struct UpdateEntry {
  engine::Ref<LuaComponent> component;
};
const char kUpdateEntryMeta = 0;

int UpdateEntryGc(lua_State* L) {
  static_cast<UpdateEntry*>(lua_touserdata(L, 1))->~UpdateEntry();
  return 0;
}

int UpdateThroughHost(lua_State* L, void* component) {
  static_cast<LuaComponent*>(component)->LuaUpdate(static_cast<float>(lua_tonumber(L, 1)));
  return 0;
}

// Holds no C++ object across lua_call, whose errors unwind with longjmp.
int CallUpdate(lua_State* L) {
  auto* entry = static_cast<UpdateEntry*>(lua_touserdata(L, lua_upvalueindex(1)));
  LuaComponent* component = entry->component.Get();
  if (component == nullptr) return 0;
  if (component->CanUpdateIn(L)) {
    component->PushUpdate(L);
    lua_pushvalue(L, 1);
    lua_call(L, 2, 0);
    return 0;
  }
  int n = lua::detail::Run(L, &UpdateThroughHost, component);
  return n >= 0 ? n : lua::detail::Raise(L, n);
}

lua::Function<void(float)> MakeUpdateEntry(lua_State* L, LuaComponent& component) {
  lua::StackGuard guard(L);
  lua::detail::ProtectedPush(L, [&component](lua_State* S) {
    new (lua_newuserdatauv(S, sizeof(UpdateEntry), 0)) UpdateEntry{engine::Ref<LuaComponent>(&component)};
    if (lua_rawgetp(S, LUA_REGISTRYINDEX, &kUpdateEntryMeta) != LUA_TTABLE) {
      lua_pop(S, 1);
      lua_createtable(S, 0, 1);
      lua_pushcfunction(S, &UpdateEntryGc);
      lua_setfield(S, -2, "__gc");
      lua_pushvalue(S, -1);
      lua_rawsetp(S, LUA_REGISTRYINDEX, &kUpdateEntryMeta);
    }
    lua_setmetatable(S, -2);
    lua_pushcclosure(S, &CallUpdate, 1);
    return 1;
  });
  lua::Function<void(float)> entry(L, -1);
  lua_pop(L, 1);
  return entry;
}

LuaManager& Manager(const char* operation) {
  LuaManager* manager = LuaManager::Instance.Get();
  if (manager == nullptr) throw std::logic_error(std::string(operation) + ": there is no LuaManager");
  return *manager;
}

// The table the Lua creation function gave.
lua::Table AsTable(const lua::Ref& created) {
  lua_State* L = created.LiveState("LuaComponent");
  lua::StackGuard guard(L);
  created.Push(L);
  struct PopAfterwards {
    lua_State* L;
    ~PopAfterwards() { lua_pop(L, 1); }
  } pop{L};
  return lua::Table(L, -1);
}

}  // namespace

LuaComponent::LuaComponent() = default;

LuaComponent::~LuaComponent() = default;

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
  lua::Ref created = Manager("LuaComponent.Init").CreateLuaComponentByName(&GetSceneObject(), m_type);
  lua::Table table = AsTable(created);
  if (!table) {
    throw std::runtime_error(fmt::format(
        "LuaComponent.Init: CreateLuaComponentByName gave no table for '{}' on {}", m_type, Describe()));
  }
  SetLuaTable(std::move(table));
}

lua::Table LuaComponent::GetLuaTable() {
  Init();
  return m_table.Clone();
}

void LuaComponent::SetLuaTable(lua::Table lt) {
  if (!lt) throw std::invalid_argument(fmt::format("LuaComponent.SetLuaTable: no table for {}", Describe()));
  GetSceneObject().GetWorld().Service<LuaComponentTeardown>();
  m_table = std::move(lt);
  PushValues();
  ReadFunctions();
  m_bIsInitd = true;
}

// References in list order, a flagged container's entries in place of the container, then the texts:
// later entries overwrite earlier ones of the same name, and texts overwrite references. The lists are
// read entry by entry, as binding another component runs Lua code that may change them.
void LuaComponent::PushValues() {
  for (std::size_t i = 0; i < m_objectReference.size(); ++i) {
    ObjectReference entry = m_objectReference[i];
    auto* container = dynamic_cast<ReferenceContainer*>(entry.value.Get());
    if (container == nullptr || !container->IsNeedSetValueToLua) {
      PushEntry(entry);
      continue;
    }
    // One level deep: a container inside is pushed as the object it is.
    engine::Ref<ReferenceContainer> kept(container);
    for (std::size_t j = 0; kept && kept->m_objectReference && j < kept->m_objectReference->size(); ++j) {
      ObjectReference inner = (*kept->m_objectReference)[j];
      PushEntry(inner);
    }
  }
  for (std::size_t i = 0; i < m_strings.size(); ++i) {
    String text = m_strings[i];
    m_table.Set(text.name, text.value);
  }
}

void LuaComponent::PushEntry(const ObjectReference& entry) {
  engine::Object* value = entry.value.Get();
  if (auto* component = dynamic_cast<LuaComponent*>(value)) {
    component->Init();
    m_table.Set(entry.name, component->m_table);
  } else {
    m_table.Set(entry.name, value);
  }
}

void LuaComponent::ReadFunctions() {
  // Through the table's metatable, as any field access: class functions are found.
  m_onAwake = m_table.Get<Callback>("Awake");
  m_onStart = m_table.Get<Callback>("Start");
  m_onEnable = m_table.Get<Callback>("OnEnable");
  m_onDisable = m_table.Get<Callback>("OnDisable");
  m_onUpdate = m_table.Get<decltype(m_onUpdate)>("Update");
  m_onDestroy = m_table.Get<Callback>("OnDestroy");
  m_onUIDestroy = m_table.Get<Callback>("OnUIDestroy");
  lua::Ref meta = m_table.Get<lua::Ref>("__meta");
  lua_State* L = m_table.State();
  lua::StackGuard guard(L);
  meta.Push(L);
  m_metaHash = lua_type(L, -1) == LUA_TTABLE ? lua::Table::IdentityAt(L, -1) : 0;
  lua_pop(L, 1);
}

void LuaComponent::Awake() {
  Init();
  if (m_onAwake) m_onAwake(m_table);
}

void LuaComponent::Start() {
  if (m_onStart) m_onStart(m_table);
}

void LuaComponent::OnEnable() {
  if (m_onEnable) m_onEnable(m_table);
  if (m_onUpdate) Register();
}

void LuaComponent::OnDisable() {
  if (m_onDisable) m_onDisable(m_table);
  if (m_onUpdate) Unregister();
}

void LuaComponent::OnDestroy() {
  DisposableBehaviour::OnDestroy();
  // Disposed while registered (a teardown disposes enabled components): a destroyed component has no
  // update to run any more.
  Unregister();
}

void LuaComponent::Register() {
  LuaManager& manager = Manager("LuaComponent.OnEnable");
  if (manager.LuaEnvironment() == nullptr)
    throw std::logic_error("LuaComponent.OnEnable: the LuaManager has no Lua environment");
  lua_State* L = manager.LuaEnvironment()->L();
  if (!update_entry_ || lua::detail::Data(update_entry_.State()) != lua::detail::Data(L)) {
    update_entry_ = MakeUpdateEntry(L, *this);
  }
  manager.RegisterUpdate(update_entry_);
  registered_with_ = &manager;
}

void LuaComponent::Unregister() {
  if (LuaManager* manager = registered_with_.Get()) manager->UnregisterUpdate(update_entry_);
  registered_with_ = nullptr;
}

bool LuaComponent::CanUpdateIn(lua_State* L) const {
  lua_State* main = m_onUpdate.State();
  return m_bIsInitd && main != nullptr && m_table && lua::detail::Data(main) == lua::detail::Data(L) &&
         m_table.GetRef().Data() == lua::detail::Data(L);
}

void LuaComponent::PushUpdate(lua_State* L) const {
  m_onUpdate.Push(L);
  m_table.Push(L);
}

void LuaComponent::LuaUpdate(float dt) {
  Init();
  if (!m_table) {
    engine::Log::Error("[Others]LuaTable is null " + m_type);
    return;
  }
  if (m_onUpdate) m_onUpdate(m_table, dt);
}

void LuaComponent::UIDestroy() {
  Callback destroy = std::exchange(m_onUIDestroy, Callback());
  if (destroy && m_table) destroy(m_table);
}

void LuaComponent::LuaDispose() {
  // Dropped even when "OnDestroy" fails, so that a teardown leaves no Lua value behind.
  struct Drop {
    LuaComponent& component;
    ~Drop() {
      component.m_table = lua::Table();
      component.m_onAwake = {};
      component.m_onStart = {};
      component.m_onEnable = {};
      component.m_onDisable = {};
      component.m_onUpdate = {};
      component.m_onDestroy = {};
      component.m_onUIDestroy = {};
    }
  } drop{*this};
  if (m_onDestroy && m_table) m_onDestroy(m_table);
}

void LuaComponent::Call(const std::string& funName) {
  if (!m_table) return;
  try {
    auto function = m_table.Get<Callback>(funName);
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
