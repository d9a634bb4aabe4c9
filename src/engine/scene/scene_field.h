// engine::SceneField<V>: how a field of type V is read from a scene file.
//   bool                      true, false
//   integers, enums           integral numbers within the type's range
//   float, double             numbers
//   std::string               strings
//   Vector2, Vector3, Vector4 [x, y], [x, y, z], [x, y, z, w]
//   Quaternion                Euler angles in degrees, [x, y, z]
//   Color                     [r, g, b] or [r, g, b, a], or "#rrggbb" / "#rrggbbaa"
//   Rect                      [x, y, width, height]
//   AnimationCurve            [{"time": t, "value": v, "inTangent": i, "outTangent": o}, ...]
//   std::vector<V>            lists
//   std::optional<V>          null for none
//   std::map<K, V>            objects; integer keys are written as strings ("3": ...)
//   engine::Ref<U>            references (SceneValue::Reference)
//   other classes             records declared with SceneTypes::Record, as objects of their fields
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/scene/scene_value.h"
#include "engine/type_name.h"

namespace engine {

namespace scene_detail {

// A record type of scene files (SceneTypes::Record).
class RecordInfo {
 public:
  explicit RecordInfo(std::string name) : name_(std::move(name)) {}
  virtual ~RecordInfo() = default;
  // Reads the record at `value` into *out, a std::optional of the record's type.
  virtual void Read(const SceneValue& value, void* out) const = 0;
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

// The record type declared for `type`, or null.
const RecordInfo* FindRecord(const SceneTypes& types, std::type_index type);
// A number of its own for each set of types, never reused.
std::uint64_t SerialOf(const SceneTypes& types);

std::int64_t CheckIntegerRange(const SceneValue& value, std::int64_t min, std::uint64_t max,
                               std::string_view typeName);
std::vector<double> Numbers(const SceneValue& value, std::size_t minCount, std::size_t maxCount);
std::array<float, 4> FourNumbers(const SceneValue& value);
Color ReadColor(const SceneValue& value);
AnimationCurve ReadCurve(const SceneValue& value);
std::int64_t ParseIntegerKey(const SceneValue& value, std::string_view key);

}  // namespace scene_detail

template <class V, class Enable = void>
struct SceneField {
  static_assert(std::is_class_v<V>, "no scene file form for this type");
  static_assert(!std::is_base_of_v<Object, V>, "engine objects are referred to by engine::Ref<T> fields");
  static V Read(const SceneValue& value) {
    // Found once per set of types, told apart by serial number rather than address, which a later set
    // may reuse: comparing type names costs more than reading a small record.
    static std::uint64_t types = 0;
    static const scene_detail::RecordInfo* info = nullptr;
    if (types != scene_detail::SerialOf(value.Types())) {
      info = scene_detail::FindRecord(value.Types(), typeid(V));
      types = scene_detail::SerialOf(value.Types());
    }
    if (info == nullptr) value.Fail("the host declares no record type " + TypeName<V>() + " for scene files");
    std::optional<V> out;
    info->Read(value, &out);
    return std::move(*out);
  }
};

template <>
struct SceneField<bool> {
  static bool Read(const SceneValue& value) { return value.Bool(); }
};

template <class V>
struct SceneField<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
  static V Read(const SceneValue& value) {
    return static_cast<V>(
        scene_detail::CheckIntegerRange(value, static_cast<std::int64_t>(std::numeric_limits<V>::min()),
                                        static_cast<std::uint64_t>(std::numeric_limits<V>::max()),
                                        std::is_signed_v<V> ? "a signed" : "an unsigned"));
  }
};

template <class V>
struct SceneField<V, std::enable_if_t<std::is_enum_v<V>>> {
  static V Read(const SceneValue& value) {
    return static_cast<V>(SceneField<std::underlying_type_t<V>>::Read(value));
  }
};

template <class V>
struct SceneField<V, std::enable_if_t<std::is_floating_point_v<V>>> {
  static V Read(const SceneValue& value) { return static_cast<V>(value.Number()); }
};

template <>
struct SceneField<std::string> {
  static std::string Read(const SceneValue& value) { return value.Text(); }
};

template <>
struct SceneField<Vector2> {
  static Vector2 Read(const SceneValue& value) {
    auto n = scene_detail::Numbers(value, 2, 2);
    return {static_cast<float>(n[0]), static_cast<float>(n[1])};
  }
};

template <>
struct SceneField<Vector3> {
  static Vector3 Read(const SceneValue& value) {
    auto n = scene_detail::Numbers(value, 3, 3);
    return {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])};
  }
};

template <>
struct SceneField<Vector4> {
  static Vector4 Read(const SceneValue& value) {
    auto [x, y, z, w] = scene_detail::FourNumbers(value);
    return {x, y, z, w};
  }
};

template <>
struct SceneField<Quaternion> {
  static Quaternion Read(const SceneValue& value) {
    return Quaternion::Euler(SceneField<Vector3>::Read(value));
  }
};

template <>
struct SceneField<Rect> {
  static Rect Read(const SceneValue& value) {
    auto [x, y, width, height] = scene_detail::FourNumbers(value);
    return {x, y, width, height};
  }
};

template <>
struct SceneField<Color> {
  static Color Read(const SceneValue& value) { return scene_detail::ReadColor(value); }
};

template <>
struct SceneField<AnimationCurve> {
  static AnimationCurve Read(const SceneValue& value) { return scene_detail::ReadCurve(value); }
};

template <class V>
struct SceneField<std::vector<V>> {
  static std::vector<V> Read(const SceneValue& value) {
    std::vector<V> values;
    values.reserve(value.Size());
    for (std::size_t i = 0; i < value.Size(); ++i) values.push_back(SceneField<V>::Read(value.Element(i)));
    return values;
  }
};

template <class V>
struct SceneField<std::optional<V>> {
  static std::optional<V> Read(const SceneValue& value) {
    if (value.IsNull()) return std::nullopt;
    return SceneField<V>::Read(value);
  }
};

template <class K, class V, class C, class A>
struct SceneField<std::map<K, V, C, A>> {
  static_assert(std::is_same_v<K, std::string> || std::is_integral_v<K>, "map keys are strings or integers");
  static std::map<K, V, C, A> Read(const SceneValue& value) {
    std::map<K, V, C, A> values;
    for (std::string_view key : value.MemberNames()) {
      SceneValue member = value.Member(key);
      if constexpr (std::is_same_v<K, std::string>) {
        values.insert_or_assign(std::string(key), SceneField<V>::Read(member));
      } else {
        std::int64_t number = scene_detail::ParseIntegerKey(member, key);
        if (!std::in_range<K>(number)) member.Fail("the key is out of range for its integer type");
        values.insert_or_assign(static_cast<K>(number), SceneField<V>::Read(member));
      }
    }
    return values;
  }
};

template <class U>
struct SceneField<Ref<U>> {
  static Ref<U> Read(const SceneValue& value) {
    Object* object = value.Reference(ReferenceTarget{&AcceptsPointer<U>, &typeid(U)});
    if constexpr (std::is_same_v<U, Object>) {
      return Ref<U>(object);
    } else {
      return Ref<U>(dynamic_cast<U*>(object));  // of that type: the check said so
    }
  }
};

}  // namespace engine
