// ReferenceContainer: a named list of object references, merged into Lua component tables or looked up
// by name.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "luahost/object_reference.h"

// A flagged container (IsNeedSetValueToLua) is only merged: a LuaComponent that refers to it gets its
// entries under their own names. Any other is a lookup by name, whose map is built once, on creation or
// at the first lookup.
class ReferenceContainer final : public engine::Behaviour {
 public:
  bool IsNeedSetValueToLua = false;
  // Absent once ClearReference has dropped it.
  std::optional<std::vector<ObjectReference>> m_objectReference{std::in_place};

  const std::optional<std::vector<ObjectReference>>& ObjReference() const { return m_objectReference; }

  // Builds the map unless it is built.
  void Init();
  // The object entered under the name, the last such entry's; null for an empty or absent name, a
  // missing name, and a container without a map.
  engine::Object* GetObjRefByName(const std::optional<std::string>& strName);
  // Clears every entry of the list and drops the list.
  void ClearReference();
  bool IsInitd() const { return m_bIsInitd; }

  // Editor tools; at run time they only answer.
  bool AddObjectReference(const ObjectReference& objRef);
  bool ClearNone() const { return true; }
  bool PrintAll() const { return true; }

 protected:
  void Awake() override { Init(); }

 private:
  std::optional<std::unordered_map<std::string, engine::Ref<engine::Object>>> m_ObjRefDic;
  bool m_bIsInitd = false;
};
