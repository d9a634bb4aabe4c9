/*
 * Reads one value of a parsed scene file as the type a caller asks for, and turns a mismatch into
 * an error that says where the value sits. Element, Member and MemberAt wrap a child node in a new
 * value that points back to the one it came from. Fail follows those links up to the field's own
 * value to spell out the place, so a parent value must stay put while its children are in use.
 * Resolving references and naming the file are left to the shared Reading.
 */
#include "engine/scene/scene_value.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_document.h"
#include "engine/scene/scene_error.h"
#include "engine/scene/scene_reading.h"

namespace engine {

using scene_detail::Node;

bool SceneValue::IsNull() const {
  return node_->IsNull();
}

bool SceneValue::IsList() const {
  return node_->IsList();
}

bool SceneValue::IsRecord() const {
  return node_->IsRecord();
}

bool SceneValue::IsText() const {
  return node_->IsText();
}

bool SceneValue::Bool() const {
  if (!node_->IsBoolean()) Expected("true or false");
  return node_->boolean;
}

std::int64_t SceneValue::Integer() const {
  if (node_->kind == Node::Kind::Integer) return node_->integer;
  if (node_->kind == Node::Kind::Unsigned) {
    std::uint64_t value = node_->unsignedInteger;
    // INT64_MAX itself passes; one more, 9223372036854775808, has no signed counterpart and fails.
    if (value > static_cast<std::uint64_t>(INT64_MAX)) Fail(fmt::format("{} is too large", value));
    return static_cast<std::int64_t>(value);
  }
  if (node_->kind == Node::Kind::Float) {
    double value = node_->number;
    // A float such as 3.0 is accepted as 3, while 2.5 fails the floor test, as does NaN, which is
    // unequal to itself. Infinity is stopped by the magnitude test, which also keeps the cast
    // below in range; beyond it the conversion is undefined.
    if (std::floor(value) != value || std::fabs(value) >= 0x1p63) {
      Fail(fmt::format("an integer expected, got {}", node_->Dump()));
    }
    return static_cast<std::int64_t>(value);
  }
  Expected("an integer");
}

double SceneValue::Number() const {
  if (!node_->IsNumber()) Expected("a number");
  return node_->Number();
}

std::string SceneValue::Text() const {
  if (!node_->IsText()) Expected("a string");
  return std::string(node_->Text());
}

std::string_view SceneValue::TextView() const {
  if (!node_->IsText()) Expected("a string");
  return node_->Text();
}

std::size_t SceneValue::Size() const {
  if (!node_->IsList()) Expected("a list");
  return node_->size;
}

SceneValue SceneValue::Element(std::size_t index) const {
  if (!node_->IsList()) Expected("a list");
  return SceneValue((*node_)[index], *reading_, this, {}, index);
}

std::vector<std::string_view> SceneValue::MemberNames() const {
  if (!node_->IsRecord()) Expected("an object");
  std::vector<std::string_view> names;
  names.reserve(node_->size);
  for (const scene_detail::Member& member : *node_) names.push_back(member.key);
  return names;
}

bool SceneValue::Has(std::string_view member) const {
  if (!node_->IsRecord()) Expected("an object");
  return node_->Find(member) != nullptr;
}

SceneValue SceneValue::Member(std::string_view member) const {
  if (!node_->IsRecord()) Expected("an object");
  // Static because the returned value keeps a pointer to this node after the call ends.
  static const Node kNull{};
  for (const scene_detail::Member& found : *node_) {
    // The key as the file holds it outlives this value; the caller's text may not.
    if (found.key == member) return SceneValue(*found.value, *reading_, this, found.key, 0);
  }
  // The null value still carries the requested name, so a later failure on it names the missing
  // member.
  return SceneValue(kNull, *reading_, this, member, 0);
}

std::size_t SceneValue::MemberCount() const {
  if (!node_->IsRecord()) Expected("an object");
  return node_->size;
}

SceneValue SceneValue::MemberAt(std::size_t i) const {
  // Needs a record and an i below MemberCount(), which ForEachMember establishes first.
  const scene_detail::Member& member = node_->members[i];
  return SceneValue(*member.value, *reading_, this, member.key, 0);
}

void SceneValue::CheckMembers(const std::vector<std::string>& known) const {
  if (!node_->IsRecord()) Expected("an object");
  for (const scene_detail::Member& member : *node_) {
    if (std::find(known.begin(), known.end(), member.key) != known.end()) continue;
    // Wrapped as a child value so that the error points at the unknown member, not at the record
    // around it.
    SceneValue(*member.value, *reading_, this, member.key, 0)
        .Fail(fmt::format("unknown member '{}'; the members are {}", member.key, fmt::join(known, ", ")));
  }
}

Object* SceneValue::Reference(const ReferenceTarget& target) const {
  return reading_->Resolve(*this, target);
}

const SceneTypes& SceneValue::Types() const {
  return reading_->Types();
}

// Recurses up to the field's own value and appends on the way back: "items", then "items[2]", then
// "items[2].value".
std::string SceneValue::FieldPath() const {
  if (parent_ == nullptr) return std::string(key_);
  std::string path = parent_->FieldPath();
  if (key_.empty()) return path.append(fmt::format("[{}]", index_));
  return path.append(".").append(key_);
}

std::string SceneValue::Pointer() const {
  std::string pointer = parent_ == nullptr ? reading_->FieldsPointer() : parent_->Pointer();
  pointer.append("/");
  // That same value gives "/items/2/value" after the fields pointer. A field's own value has no
  // list index, hence the parent test.
  if (key_.empty() && parent_ != nullptr) return pointer.append(std::to_string(index_));
  return pointer.append(scene_detail::PointerToken(key_));
}

void SceneValue::Fail(std::string_view problem) const {
  throw SceneError(reading_->File(), fmt::format("{} ({}.{})", Pointer(), reading_->Where(), FieldPath()),
                   std::string(problem));
}

void SceneValue::Expected(std::string_view expected) const {
  Fail(fmt::format("{} expected, got {}", expected, node_->KindName()));
}

}  // namespace engine
