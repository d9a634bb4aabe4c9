/*
 * Keeps the registry of component and record types and holds the shared readers that turn scene
 * values into integers, number lists, colours, curves and integer keys. Declarations go in through
 * AddComponent, SetBase and CheckRecordName, which reject clashing names with exceptions; lookups
 * then walk the stored infos and give null for what is not declared. A base has to be declared
 * before a type that names it, because SetBase looks it up at once. The readers report bad input
 * through Fail on the value concerned, and the code after such a call relies on it not returning.
 */
#include "engine/scene/scene_types.h"

#include <fmt/format.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "engine/transform.h"

namespace engine {

namespace scene_detail {

// Walks from the type itself up its base chain, so a field declared again in a derived type hides
// the base's field of that name. The pointer leads into the `fields` vector: declaring a further
// field on that type can move the elements and leave it dangling.
const FieldInfo* ComponentTypeInfo::FindField(std::string_view fieldName) const {
  for (const ComponentTypeInfo* info = this; info != nullptr; info = info->base) {
    for (const FieldInfo& field : info->fields) {
      if (field.name == fieldName) return &field;
    }
  }
  return nullptr;
}

// A name declared both in a type and in its base is listed twice, since nothing is filtered here.
std::vector<std::string> ComponentTypeInfo::FieldNames() const {
  std::vector<std::string> names;
  for (const ComponentTypeInfo* info = this; info != nullptr; info = info->base) {
    for (const FieldInfo& field : info->fields) names.push_back(field.name);
  }
  return names;
}

const RecordInfo* FindRecord(const SceneTypes& types, std::type_index type) {
  return types.FindRecord(type);
}

std::uint64_t SerialOf(const SceneTypes& types) {
  return types.Serial();
}

std::int64_t CheckIntegerRange(const SceneValue& value, std::int64_t min, std::uint64_t max,
                               std::string_view typeName) {
  std::int64_t number = value.Integer();
  // `max` may exceed what a signed 64-bit number holds, so the comparison is unsigned. The test
  // for `number >= 0` has to come first: -1 converted to unsigned would be the largest value and
  // count as above any smaller `max`. With min 0 and max 255, 300 fails as above and -1 fails
  // through `number < min`.
  bool above = number >= 0 && static_cast<std::uint64_t>(number) > max;
  if (number < min || above) {
    value.Fail(fmt::format("{} is out of range for this field ({} integer from {} to {})", number, typeName,
                           min, max));
  }
  return number;
}

// Both bounds are inclusive, and the size is checked before any element is read, so callers may
// index the result up to minCount - 1 without a check. With bounds 3 and 4, a list of five fails
// with "a list of 3 to 4 numbers expected, got a list of 5".
std::vector<double> Numbers(const SceneValue& value, std::size_t minCount, std::size_t maxCount) {
  std::string wanted = minCount == maxCount ? fmt::format("a list of {} numbers", minCount)
                                            : fmt::format("a list of {} to {} numbers", minCount, maxCount);
  if (!value.IsList()) value.Fail(wanted + " expected");
  std::size_t size = value.Size();
  if (size < minCount || size > maxCount)
    value.Fail(fmt::format("{} expected, got a list of {}", wanted, size));
  std::vector<double> numbers;
  numbers.reserve(size);
  for (std::size_t i = 0; i < size; ++i) numbers.push_back(value.Element(i).Number());
  return numbers;
}

std::array<float, 4> FourNumbers(const SceneValue& value) {
  auto n = Numbers(value, 4, 4);
  return {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]),
          static_cast<float>(n[3])};
}

// Text digits are scaled from 0..255 to 0..1, while list numbers are taken as they stand, neither
// scaled nor clamped. Alpha is 1 when left out. "#ff8000" gives 255/255 = 1, 128/255 = about
// 0.502, 0 and alpha 1.
Color ReadColor(const SceneValue& value) {
  if (value.IsText()) {
    std::string text = value.Text();
    const std::string problem =
        "a colour \"#rrggbb\" or \"#rrggbbaa\" of hexadecimal digits expected, got \"" + text + "\"";
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') value.Fail(problem);
    auto hex = [&](std::size_t at) {
      unsigned byte = 0;
      auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 2, byte, 16);
      // from_chars stops without an error at the first character that is no digit, so "f" followed
      // by "g" would pass as 15 if `end` were not compared too.
      if (error != std::errc() || end != text.data() + at + 2) value.Fail(problem);
      return static_cast<float>(byte) / 255.0f;
    };
    return {hex(1), hex(3), hex(5), text.size() == 9 ? hex(7) : 1.0f};
  }
  auto n = Numbers(value, 3, 4);
  return {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]),
          n.size() == 4 ? static_cast<float>(n[3]) : 1.0f};
}

AnimationCurve ReadCurve(const SceneValue& value) {
  static const std::vector<std::string> kKeyMembers{"time", "value", "inTangent", "outTangent"};
  std::vector<Keyframe> keys;
  keys.reserve(value.Size());
  for (std::size_t i = 0; i < value.Size(); ++i) {
    SceneValue key = value.Element(i);
    key.CheckMembers(kKeyMembers);
    auto number = [&](const char* member) {
      // A member left out counts as 0, so an empty record is a key at time 0 with value 0 and flat
      // tangents.
      if (!key.Has(member)) return 0.0f;
      const SceneValue given = key.Member(member);
      // The test follows the narrowing because a number such as 1e39 is finite as a double but
      // infinite as a float.
      const float n = static_cast<float>(given.Number());
      // A curve cannot be evaluated over an infinite key.
      if (!std::isfinite(n)) given.Fail("a number within a float's range expected");
      return n;
    };
    keys.push_back({number("time"), number("value"), number("inTangent"), number("outTangent")});
  }
  return AnimationCurve(std::move(keys));
}

std::int64_t ParseIntegerKey(const SceneValue& value, std::string_view key) {
  std::int64_t number = 0;
  auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
  // The whole key must be used up: "12" gives 12, while "12x", "+12", " 12", an empty key and a
  // number beyond 64 bits all fail.
  if (error != std::errc() || end != key.data() + key.size() || key.empty()) {
    value.Fail(fmt::format("the key \"{}\" is not an integer", key));
  }
  return number;
}

}  // namespace scene_detail

namespace {
// Atomic, so registries built on different threads still get different serials; the first one
// handed out is 1.
std::atomic<std::uint64_t> next_serial{1};
}  // namespace

SceneTypes::SceneTypes() : serial_(next_serial++) {
  // Goes through AddComponent directly and leaves `add` null, which is what makes Add refuse a
  // second Transform.
  scene_detail::ComponentTypeInfo& transform = AddComponent("Transform", typeid(Transform));
  transform.isTransform = true;
  transform.throwPointer = &scene_detail::ThrowPointer<Transform>;
  ComponentTypeBuilder<Transform>(transform)
      .Property("localPosition", &Transform::SetLocalPosition)
      .Property("localEulerAngles", &Transform::SetLocalEulerAngles)
      .Property("localScale", &Transform::SetLocalScale);
}

SceneTypes& SceneTypes::Default() {
  // Built on the first call, so a registrar that runs during static initialisation already finds
  // it complete, whatever the order of the source files.
  static SceneTypes types;
  return types;
}

// Keeps names and C++ types paired one to one. The same pair again returns the existing info, so a
// declaration can be continued from several places; a name or type already paired otherwise throws
// before anything is stored.
scene_detail::ComponentTypeInfo& SceneTypes::AddComponent(std::string name, std::type_index type) {
  if (name.empty()) throw std::invalid_argument("SceneTypes::ComponentType: a type needs a name");
  for (const auto& info : components_) {
    if (info->name == name) {
      if (info->type != type) {
        throw std::logic_error("SceneTypes::ComponentType: '" + name +
                               "' is already declared for another C++ type");
      }
      return *info;
    }
    if (info->type == type) {
      throw std::logic_error("SceneTypes::ComponentType: the C++ type of '" + name +
                             "' is already declared as '" + info->name + "'");
    }
  }
  auto& added =
      *components_.emplace_back(std::make_unique<scene_detail::ComponentTypeInfo>(std::move(name), type));
  // The key is a view of the stored name, not of the parameter, which has been moved from. It
  // stays valid because the info lives on the heap and moves neither when `components_` grows nor
  // when the map rehashes; the name must not be changed afterwards.
  byName_.emplace(added.name, &added);
  return added;
}

void SceneTypes::SetBase(scene_detail::ComponentTypeInfo& info, std::type_index base) {
  const scene_detail::ComponentTypeInfo* found = FindComponent(base);
  if (found == nullptr) {
    throw std::logic_error("SceneTypes::ComponentType: the base of '" + info.name + "' is not declared");
  }
  info.base = found;
}

void SceneTypes::CheckRecordName(const std::string& name) const {
  if (name.empty()) throw std::invalid_argument("SceneTypes::RecordType: a type needs a name");
  for (const Record& record : records_) {
    // RecordType looks for the C++ type first and calls this only when it is new, so any equal
    // name here belongs to another type.
    if (record.info->Name() == name) {
      throw std::logic_error("SceneTypes::RecordType: '" + name +
                             "' is already declared for another C++ type");
    }
  }
}

const scene_detail::ComponentTypeInfo* SceneTypes::FindComponent(std::string_view name) const {
  auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : found->second;
}

const scene_detail::ComponentTypeInfo* SceneTypes::FindComponent(std::type_index type) const {
  for (const auto& info : components_) {
    if (info->type == type) return info.get();
  }
  return nullptr;
}

const scene_detail::RecordInfo* SceneTypes::FindRecord(std::type_index type) const {
  for (const Record& record : records_) {
    if (record.type == type) return record.info.get();
  }
  return nullptr;
}

std::vector<std::string> SceneTypes::ComponentNames() const {
  std::vector<std::string> names;
  names.reserve(components_.size());
  for (const auto& info : components_) names.push_back(info->name);
  return names;
}

Component& SceneTypes::Add(SceneObject& object, std::string_view typeName) const {
  const scene_detail::ComponentTypeInfo* info = FindComponent(typeName);
  if (info == nullptr) {
    throw std::invalid_argument(fmt::format("AddComponent: no component type '{}'", typeName));
  }
  // `add` is null for the Transform and for abstract types; `isTransform` only picks which reason
  // the message gives.
  if (info->add == nullptr) {
    throw std::invalid_argument(
        fmt::format("AddComponent: '{}' cannot be added{}", typeName,
                    info->isTransform ? "; every object has one" : ": it is abstract"));
  }
  return *info->add(object);
}

}  // namespace engine
