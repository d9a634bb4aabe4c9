#include "engine/scene/scene_value.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_error.h"
#include "engine/scene/scene_reading.h"

namespace engine {

using scene_detail::Json;

bool SceneValue::IsNull() const {
  return json_->is_null();
}

bool SceneValue::IsList() const {
  return json_->is_array();
}

bool SceneValue::IsRecord() const {
  return json_->is_object();
}

bool SceneValue::IsText() const {
  return json_->is_string();
}

bool SceneValue::Bool() const {
  if (!json_->is_boolean()) Expected("true or false");
  return json_->get<bool>();
}

std::int64_t SceneValue::Integer() const {
  if (json_->is_number_integer() && !json_->is_number_unsigned()) return json_->get<std::int64_t>();
  if (json_->is_number_unsigned()) {
    auto value = json_->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(INT64_MAX)) Fail(fmt::format("{} is too large", value));
    return static_cast<std::int64_t>(value);
  }
  if (json_->is_number_float()) {
    double value = json_->get<double>();
    if (std::floor(value) != value || std::fabs(value) >= 0x1p63) {
      Fail(fmt::format("an integer expected, got {}", json_->dump()));
    }
    return static_cast<std::int64_t>(value);
  }
  Expected("an integer");
}

double SceneValue::Number() const {
  if (!json_->is_number()) Expected("a number");
  return json_->get<double>();
}

std::string SceneValue::Text() const {
  if (!json_->is_string()) Expected("a string");
  return json_->get_ref<const std::string&>();
}

std::string_view SceneValue::TextView() const {
  if (!json_->is_string()) Expected("a string");
  return json_->get_ref<const std::string&>();
}

std::size_t SceneValue::Size() const {
  if (!json_->is_array()) Expected("a list");
  return json_->size();
}

SceneValue SceneValue::Element(std::size_t index) const {
  if (!json_->is_array()) Expected("a list");
  return SceneValue((*json_)[index], *reading_, this, {}, index);
}

std::vector<std::string_view> SceneValue::MemberNames() const {
  if (!json_->is_object()) Expected("an object");
  std::vector<std::string_view> names;
  names.reserve(json_->size());
  for (const auto& [key, value] : json_->items()) names.emplace_back(key);
  return names;
}

bool SceneValue::Has(std::string_view member) const {
  if (!json_->is_object()) Expected("an object");
  return json_->find(member) != json_->end();
}

SceneValue SceneValue::Member(std::string_view member) const {
  if (!json_->is_object()) Expected("an object");
  static const Json kNull;
  auto found = json_->find(member);
  if (found == json_->end()) return SceneValue(kNull, *reading_, this, member, 0);
  // The key as the file holds it outlives this value; the caller's text may not.
  return SceneValue(*found, *reading_, this, found.key(), 0);
}

std::size_t SceneValue::MemberCount() const {
  if (!json_->is_object()) Expected("an object");
  return json_->size();
}

SceneValue SceneValue::MemberAt(std::size_t i) const {
  const auto& member = *(json_->get_ptr<const Json::object_t*>()->begin() + static_cast<std::ptrdiff_t>(i));
  return SceneValue(member.second, *reading_, this, member.first, 0);
}

void SceneValue::CheckMembers(const std::vector<std::string>& known) const {
  if (!json_->is_object()) Expected("an object");
  for (auto it = json_->begin(); it != json_->end(); ++it) {
    if (std::find(known.begin(), known.end(), it.key()) != known.end()) continue;
    SceneValue(*it, *reading_, this, it.key(), 0)
        .Fail(fmt::format("unknown member '{}'; the members are {}", it.key(), fmt::join(known, ", ")));
  }
}

Object* SceneValue::Reference(const ReferenceTarget& target) const {
  return reading_->Resolve(*this, target);
}

const SceneTypes& SceneValue::Types() const {
  return reading_->Types();
}

std::string SceneValue::FieldPath() const {
  if (parent_ == nullptr) return std::string(key_);
  std::string path = parent_->FieldPath();
  if (key_.empty()) return path.append(fmt::format("[{}]", index_));
  return path.append(".").append(key_);
}

std::string SceneValue::Pointer() const {
  std::string pointer = parent_ == nullptr ? reading_->FieldsPointer() : parent_->Pointer();
  pointer.append("/");
  if (key_.empty() && parent_ != nullptr) return pointer.append(std::to_string(index_));
  return pointer.append(scene_detail::PointerToken(key_));
}

void SceneValue::Fail(std::string_view problem) const {
  throw SceneError(reading_->File(), fmt::format("{} ({}.{})", Pointer(), reading_->Where(), FieldPath()),
                   std::string(problem));
}

std::string SceneValue::KindName() const {
  switch (json_->type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return json_->get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "the number " + json_->dump();
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return fmt::format("a list of {}", json_->size());
    case Json::value_t::object:
      return "an object";
    default:
      return "a value of another kind";
  }
}

void SceneValue::Expected(std::string_view expected) const {
  Fail(fmt::format("{} expected, got {}", expected, KindName()));
}

}  // namespace engine
