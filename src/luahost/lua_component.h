// LuaComponent: binds one scene object to one Lua instance table and forwards its lifecycle to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/object.h"
#include "engine/type_name.h"
#include "lua/function.h"
#include "lua/ref.h"
#include "lua/table.h"
#include "lua/type_error.h"
#include "luahost/disposable_behaviour.h"
#include "luahost/object_reference.h"

class LuaManager;
class ReferenceContainer;
namespace engine {
class SceneObject;
}  // namespace engine

// The instance table comes from "CreateLuaComponentByName" (or, added by LuaComponentHelper, from
// "CreateLuaComponentByType"); binding fills it with the named references and texts set on the
// component, then reads its functions. Its lifecycle: Awake binds and calls "Awake"; Start, OnEnable and
// OnDisable call theirs, and while enabled a table with "Update" is updated every frame by the
// LuaManager; destruction disposes it (LuaDispose calls "OnDestroy" and drops every Lua value).
class LuaComponent final : public DisposableBehaviour {
 public:
  struct String {
    std::string name;
    std::optional<std::string> value;  // none: nil in the table
    friend bool operator==(const String&, const String&) = default;
  };
  // A value for SetValueForName: an engine object, a text, or anything else (which clears the entry).
  using Value = std::variant<std::monostate, engine::Object*, std::string>;

  LuaComponent();
  ~LuaComponent() override;

  std::string m_type;
  std::vector<ObjectReference> m_objectReference;
  std::vector<String> m_strings;

  const std::string& type() const { return m_type; }
  std::int32_t MetaHash() const { return m_metaHash; }
  void SetMetaHash(std::int32_t hash) { m_metaHash = hash; }
  bool IsInitd() const { return m_bIsInitd; }

  // Binds the component unless it is bound or being bound: asks "CreateLuaComponentByName" for its
  // table. Without a type name it logs an error and stays unbound.
  void Init();
  // Init, then the table: nil when binding failed or the component was disposed.
  lua::Table GetLuaTable();
  // The table as it is, without binding.
  const lua::Table& LuaTable() const { return m_table; }
  // Binds `lt`: it becomes the table, gets the component's values, and its functions are read.
  void SetLuaTable(lua::Table lt);
  void SetType(std::string type) { m_type = std::move(type); }

  // Replaces the first text of that name, in the bound table too; a new name is only added to the list.
  void SetStrings(const std::string& name, std::optional<std::string> value);
  // The first reference of that name gets the value when it is an engine object (else none); failing
  // that, the first text of that name gets it when it is a text (else none). The bound table follows.
  void SetValueForName(const std::string& name, const Value& value);
  template <class V>
  void SetValueForName(const std::string& name, const V& value) {
    if constexpr (std::is_convertible_v<const V&, engine::Object*>) {
      SetValueForName(name, Value(static_cast<engine::Object*>(value)));
    } else if constexpr (std::is_convertible_v<const V&, std::string>) {
      SetValueForName(name, Value(std::string(value)));
    } else {
      SetValueForName(name, Value());
    }
  }
  // The value of the first reference named `key`; null when there is none or it is absent.
  engine::Object* GetObject(const std::string& key) const;
  // The same as a T; lua::TypeError (the invalid cast) when it is something else.
  template <class T>
  T* GetObject(const std::string& key) const {
    engine::Object* value = GetObject(key);
    if (value == nullptr) return nullptr;
    if (auto* typed = dynamic_cast<T*>(value)) return typed;
    throw lua::TypeError(CastMessage(key, *value, engine::TypeName<T>()));
  }

  // Calls table[funName](table); nothing without a table or such a field. A field that is not a
  // function logs "找不到该方法：<type>:<funName>()".
  void Call(const std::string& funName);
  // Takes "OnUIDestroy", clears it and calls it, so that it runs at most once.
  void UIDestroy();
  // Calls "OnDestroy", then drops the table and its functions; the component is not bound again.
  void LuaDispose() override;
  // What the LuaManager calls every frame while the component is registered.
  void LuaUpdate(float dt);

  // Editor tools; at run time they only answer.
  void RemoveString(const std::string& name);
  bool PrintAll() const { return true; }
  void AddEventListener(const std::string& ev, const std::string& funName);
  void AddObjectReference(const ObjectReference& objRef);
  template <class V>
  void AddObjectReference(const std::string& /*key*/, const V& /*value*/) {}

  // "Board (LuaComponent)", as the engine prints a component.
  std::string Describe() const;

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // Slots of the binding table: the instance table, then the functions read from it.
  enum Slot : int {
    kTable = 1,
    kAwake,
    kStart,
    kOnEnable,
    kOnDisable,
    kUpdate,
    kOnDestroy,
    kOnUIDestroy,
  };

  using Constructor = lua::Function<lua::Ref(engine::SceneObject*, std::string)>;
  // What reading the functions found: a bit for each, "__meta"'s identity, and the registry slot of a
  // new binding table (LUA_NOREF when the old one was filled again).
  struct FoundFunctions {
    unsigned functions = 0;
    std::int32_t meta = 0;
    int binding = LUA_NOREF;
  };

  // Binding in steps: BeginBinding drops what an earlier binding left; inside one protected call the
  // table is made (or given), gets its values and its functions are read; EndBinding takes what was
  // found. The ...At steps run inside that call and hold nothing that needs a destructor.
  void Bind(lua_State* L, const Constructor* constructor, const lua::Table* given);
  void BeginBinding(lua_State* L);
  void PushNewInstance(lua_State* S, const Constructor& constructor);
  void SetFieldsAt(lua_State* S, int table);
  // The entry at `index` when it is a flagged container, whose entries are set in its place.
  const ReferenceContainer* FlaggedContainer(std::size_t index) const;
  static void SetReferenceAt(lua_State* S, int table, const ObjectReference& entry);
  FoundFunctions ReadFunctionsAt(lua_State* S, int table) const;
  void EndBinding(const FoundFunctions& found);
  std::string NoTableMessage() const;
  bool Has(Slot slot) const { return (m_functions & (1u << slot)) != 0; }
  // Calls the function in `slot` with the table (and dt); it must be there. `take` clears the slot first.
  void CallFunction(Slot slot, const float* dt = nullptr, bool take = false);
  // Drops the functions, so that a registered update goes through the host.
  void ClearBinding();
  // Points the update record at "Update" and the table, or at the way through LuaUpdate.
  void SyncUpdateRecord();
  void Register();
  void Unregister();
  std::string CastMessage(const std::string& key, const engine::Object& value,
                          const std::string& wanted) const;

  std::int32_t m_metaHash = 0;
  lua::Table m_table;
  // The table and the functions "Awake", "Start", "OnEnable", "OnDisable", "Update", "OnDestroy" and
  // "OnUIDestroy" read from it at binding, in one Lua table (see Slot); m_functions has a bit for each
  // function it holds.
  lua::Ref m_binding;
  unsigned m_functions = 0;
  bool m_bIsInitd = false;
  // The update record (luahost/update_records.h) registered with the manager, of the environment it
  // was registered in, and the manager, while registered.
  lua::Function<void(float)> update_record_;
  engine::Ref<LuaManager> registered_with_;
};
