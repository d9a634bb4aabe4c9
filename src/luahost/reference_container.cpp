/*
 * Builds a container's name map from its list once and answers lookups from it.
 */
#include "luahost/reference_container.h"

void ReferenceContainer::Init() {
  // A flagged container never gets a map, so its lookups return null.
  if (m_bIsInitd || IsNeedSetValueToLua) return;
  if (m_ObjRefDic) {
    m_ObjRefDic->clear();
  } else {
    m_ObjRefDic.emplace();
  }
  if (m_objectReference) {
    for (const ObjectReference& entry : *m_objectReference)
      m_ObjRefDic->insert_or_assign(entry.name, entry.value);
  }
  m_bIsInitd = true;
}

engine::Object* ReferenceContainer::GetObjRefByName(const std::optional<std::string>& strName) {
  Init();
  if (!strName || strName->empty() || !m_ObjRefDic) return nullptr;
  auto found = m_ObjRefDic->find(*strName);
  return found == m_ObjRefDic->end() ? nullptr : found->second.Get();
}

// Leaves the map alone: names already in it still resolve after the list is dropped.
void ReferenceContainer::ClearReference() {
  if (m_objectReference) {
    for (ObjectReference& entry : *m_objectReference) entry = ObjectReference();
  }
  m_objectReference.reset();
}

bool ReferenceContainer::AddObjectReference(const ObjectReference& /*objRef*/) {
  return true;
}
