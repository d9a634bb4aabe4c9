// ObjectReference: a named reference to an engine object, as Lua components and reference containers
// hold them.
#pragma once

#include <string>

#include "engine/object.h"

class ObjectReference {
 public:
  std::string name;
  // A component, a scene object or an asset; may be absent.
  engine::Ref<engine::Object> value;

  // Both values are the same engine object.
  bool Equals(const ObjectReference& obj) const { return value == obj.value; }
  // No name, or no live value.
  bool IsNone() const { return name.empty() || engine::IsNull(value); }

  // As Equals: lists of references find and remove entries by their values.
  friend bool operator==(const ObjectReference& a, const ObjectReference& b) { return a.Equals(b); }
};
