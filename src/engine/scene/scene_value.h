// engine::SceneValue: one value of a scene file, as the field of a component reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {

class Object;
class SceneTypes;

namespace scene_detail {
class Reading;  // the loader's state while it reads one file (scene_reading.h)
struct Node;    // a value of the file (scene_document.h)
}  // namespace scene_detail

// Whether a referenced object is of the type a field wants. `accepts` is given a function that throws
// a pointer of the object's most derived type, and answers whether that pointer is caught as the
// wanted type: the language's own test of derivation, which needs no object yet, so that a file is
// checked whole before anything of it is made.
struct ReferenceTarget {
  bool (*accepts)(void (*throwPointer)());
  const std::type_info* wanted;  // for messages
};

template <class U>
bool AcceptsPointer(void (*throwPointer)()) {
  try {
    throwPointer();
  } catch (U*) {
    return true;
  } catch (...) {
  }
  return false;
}

// Every accessor checks the kind of the value and throws SceneError naming the file, the place and the
// field when it is not what the field wants. Values are views into the parsed file and live as long as
// the value they were taken from.
class SceneValue {
 public:
  bool IsNull() const;
  bool IsList() const;
  bool IsRecord() const;
  bool IsText() const;

  bool Bool() const;
  // Numbers with an integral value.
  std::int64_t Integer() const;
  double Number() const;
  std::string Text() const;
  // The same as a view into the parsed file, valid as long as the file.
  std::string_view TextView() const;

  // A list: its length and its elements; each throws when the value is not a list.
  std::size_t Size() const;
  SceneValue Element(std::size_t index) const;

  // A record: its members in the file's order, and one of them (a null value when it is missing). Each
  // throws when the value is not a record.
  std::vector<std::string_view> MemberNames() const;
  bool Has(std::string_view member) const;
  SceneValue Member(std::string_view member) const;
  // Calls visit(name, value) for each member in the file's order.
  template <class F>
  void ForEachMember(F&& visit) const {
    for (std::size_t i = 0, count = MemberCount(); i < count; ++i) {
      SceneValue member = MemberAt(i);
      visit(member.key_, member);
    }
  }
  // Throws for the first member that is not one of `known`.
  void CheckMembers(const std::vector<std::string>& known) const;

  // {"ref": "<object id>"} for a scene object (or its Transform, when the field wants one), with
  // "component": "<type>" (and "index": n among several of that type) for a component of it; null for
  // none. While a file is checked the target is checked and nullptr answered; while it is made, the
  // object made for it.
  Object* Reference(const ReferenceTarget& target) const;

  // Throws SceneError for this value.
  [[noreturn]] void Fail(std::string_view problem) const;

  // The field and the place in it, as "m_objectReference[2].value".
  std::string FieldPath() const;
  // The JSON pointer of the value in the file.
  std::string Pointer() const;
  const SceneTypes& Types() const;

 private:
  friend class scene_detail::Reading;
  SceneValue(const scene_detail::Node& node, const scene_detail::Reading& reading, const SceneValue* parent,
             std::string_view key, std::size_t index)
      : node_(&node), reading_(&reading), parent_(parent), key_(key), index_(index) {}

  std::size_t MemberCount() const;
  SceneValue MemberAt(std::size_t i) const;
  [[noreturn]] void Expected(std::string_view expected) const;

  const scene_detail::Node* node_;
  const scene_detail::Reading* reading_;
  const SceneValue* parent_;  // null for the field's own value
  std::string_view key_;      // the member name, or empty for a list element
  std::size_t index_;         // the list index when key_ is empty
};

}  // namespace engine
