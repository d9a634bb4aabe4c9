// The scene loader's state while it reads one file; used by the loader and SceneValue only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scene/scene_document.h"
#include "engine/scene/scene_types.h"
#include "engine/scene/scene_value.h"

namespace engine {
class Component;
class SceneObject;
}  // namespace engine

namespace engine::scene_detail {

// Ids are looked up by views into the file, without copies.
struct IdHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>()(id); }
};
using IdMap = std::unordered_map<std::string, std::size_t, IdHash, std::equal_to<>>;

struct ComponentEntry {
  const ComponentTypeInfo* type;
  const Node* fields;  // null when the entry has none
  std::optional<bool> enabled;
  // Each field's declaration, in the order of `fields`: found once, when the file is checked.
  std::vector<const FieldInfo*> declared;
  // The same order: each value read when the file was checked, or null when it is read again for each
  // component made (it holds references, or cannot be copied).
  std::vector<KeptField> kept;
};

// A reference of the file as checking found it: which object, and what of it. Making the file reads the
// references again in the same order, so it takes these instead of looking each one up anew.
struct FoundReference {
  enum class Kind : std::uint8_t { Object, Transform, Component };
  const Node* value;  // the reference's value in the document
  Kind kind;
  std::size_t object;
  std::size_t component;  // for Kind::Component
};

struct ObjectEntry {
  std::string id;  // empty when it has none
  std::string name;
  std::optional<std::size_t> parent;
  bool active = true;
  int layer = 0;
  std::vector<ComponentEntry> components;
  std::vector<std::size_t> children;  // in the file's order
};

// What a file became: its objects by index, each with its components by entry.
struct Made {
  std::vector<SceneObject*> objects;
  // Every object's components in one list, each object's from first[object] on.
  std::vector<Component*> components;
  std::vector<std::size_t> first;

  Component* ComponentOf(std::size_t object, std::size_t index) const {
    return components[first[object] + index];
  }
};

class Reading {
 public:
  Reading(const std::string& file, const SceneTypes& types, const std::vector<ObjectEntry>& objects,
          const IdMap& byId, const Made* made)
      : file_(file), types_(types), objects_(objects), byId_(byId), made_(made) {}

  // While checking, every reference found is appended to `found`.
  void RecordFound(std::vector<FoundReference>& found) {
    recording_ = &found;
    found_ = &found;
  }
  // While making, the references are taken from what checking found, in order.
  void ReplayFound(const std::vector<FoundReference>& found) { found_ = &found; }
  std::size_t FoundCount() const { return found_ ? found_->size() : 0; }

  const std::string& File() const { return file_; }
  const SceneTypes& Types() const { return types_; }

  // The value of field `name` of component `component` of object `object`.
  SceneValue Field(const Node& node, std::size_t object, std::size_t component, std::string_view name) const {
    object_ = object;
    component_ = component;
    return SceneValue(node, *this, nullptr, name, 0);
  }

  // "object 'Board' (id 'board')".
  std::string DescribeObject(std::size_t object) const;
  // "/objects/3/components/1/fields" for the field being read.
  std::string FieldsPointer() const;
  // "object 'Board' (id 'board'), LuaComponent" for the field being read.
  std::string Where() const;

  Object* Resolve(const SceneValue& value, const ReferenceTarget& target) const;

 private:
  struct Answer {
    bool (*accepts)(void (*)());
    void (*throwPointer)();
    bool accepted;
  };
  bool Accepts(const ReferenceTarget& target, void (*throwPointer)()) const;
  // Checks the reference at `value` (not null) and answers what it names.
  FoundReference Find(const SceneValue& value, const ReferenceTarget& target) const;
  Object* MadeFor(const FoundReference& found) const;

  const std::string& file_;
  const SceneTypes& types_;
  const std::vector<ObjectEntry>& objects_;
  const IdMap& byId_;
  const Made* made_;  // null while the file is checked
  mutable std::size_t object_ = 0;
  mutable std::size_t component_ = 0;
  mutable std::vector<Answer> answers_;
  std::vector<FoundReference>* recording_ = nullptr;  // while checking
  const std::vector<FoundReference>* found_ = nullptr;
  mutable std::size_t next_found_ = 0;  // while making
};

// "object 'Board' (id 'board')", or "object 'Board'" for one without an id.
std::string Describe(const ObjectEntry& entry);

// "/" and "~" escaped as a JSON pointer's reference token needs them.
std::string PointerToken(std::string_view key);

}  // namespace engine::scene_detail
