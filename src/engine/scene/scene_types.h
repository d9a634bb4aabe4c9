// engine::SceneTypes: the component and record types that scene files may name, each with the editor
// fields it declares next to its own code.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/scene/scene_field.h"
#include "engine/scene/scene_value.h"
#include "engine/scene_object.h"

namespace engine {

namespace scene_detail {

// What sets one value, read beforehand, on a component.
using KeptField = std::function<void(Component& component)>;

struct FieldInfo {
  std::string name;
  // Reads the field's value and sets it on `component`; with a null component it only reads.
  std::function<void(Component* component, const SceneValue& value)> read;
  // Reads the value once, as a file is checked, and answers what sets a copy of it on each component
  // made from the file; null for values that cannot be copied. A value with references is read again
  // for each component instead, since it names objects that are made anew each time.
  std::function<KeptField(const SceneValue& value)> keep;
};

// FieldInfo::keep for a value of type V that `assign(T&, const V&)` sets.
template <class T, class V, class Assign>
std::function<KeptField(const SceneValue&)> KeepWith(Assign assign) {
  if constexpr (std::is_copy_constructible_v<V>) {
    return [assign](const SceneValue& value) -> KeptField {
      return [assign, kept = SceneField<V>::Read(value)](Component& component) {
        assign(static_cast<T&>(component), kept);
      };
    };
  } else {
    return nullptr;
  }
}

struct ComponentTypeInfo {
  ComponentTypeInfo(std::string typeName, std::type_index cppType)
      : name(std::move(typeName)), type(cppType) {}

  std::string name;
  std::type_index type;
  const ComponentTypeInfo* base = nullptr;  // whose fields it has too
  // Adds a new one; null for abstract types and for the Transform, which every object has already.
  Component* (*add)(SceneObject& object) = nullptr;
  bool isTransform = false;
  bool isBehaviour = false;
  void (*throwPointer)() = nullptr;  // throws a T*, for AcceptsPointer
  std::vector<FieldInfo> fields;

  // Its own fields first, then its base's.
  const FieldInfo* FindField(std::string_view fieldName) const;
  // The names of every field it has, for messages.
  std::vector<std::string> FieldNames() const;
};

template <class T>
[[noreturn]] void ThrowPointer() {
  throw static_cast<T*>(nullptr);
}

template <class T>
Component* AddTo(SceneObject& object) {
  return &object.AddComponent<T>();
}

// The value type a setter takes: a member function void (C::*)(V), or a callable (T&, V).
template <class S>
struct SetterArg : SetterArg<decltype(&S::operator())> {};
template <class R, class C, class V>
struct SetterArg<R (C::*)(V)> {
  using type = std::remove_cvref_t<V>;
};
template <class R, class L, class Self, class V>
struct SetterArg<R (L::*)(Self, V) const> {
  using type = std::remove_cvref_t<V>;
};
template <class R, class L, class Self, class V>
struct SetterArg<R (L::*)(Self, V)> {
  using type = std::remove_cvref_t<V>;
};

template <class R>
class RecordInfoOf final : public RecordInfo {
 public:
  struct Member {
    std::string name;
    std::function<void(R& record, const SceneValue& value)> read;
  };
  using RecordInfo::RecordInfo;

  // The record's members in the file's order, each read once; a constructor's arguments first.
  void Read(const SceneValue& value, void* out) const override {
    auto& result = *static_cast<std::optional<R>*>(out);
    if (construct_) {
      value.CheckMembers(known_);
      result.emplace(construct_(value));
    } else if constexpr (std::is_default_constructible_v<R>) {
      result.emplace();
    }
    value.ForEachMember([&](std::string_view name, const SceneValue& member) {
      for (const Member& known : members_) {
        if (known.name == name) {
          known.read(*result, member);
          return;
        }
      }
      if (!construct_) value.CheckMembers(known_);  // fails for this member
    });
  }

  void AddMember(std::string name, std::function<void(R&, const SceneValue&)> read) {
    for (Member& member : members_) {
      if (member.name == name) {
        member.read = std::move(read);
        return;
      }
    }
    known_.push_back(name);
    members_.push_back({std::move(name), std::move(read)});
  }
  void SetConstructor(std::vector<std::string> names, std::function<R(const SceneValue&)> construct) {
    for (std::string& name : names) known_.push_back(std::move(name));
    construct_ = std::move(construct);
  }

 private:
  std::vector<Member> members_;
  std::vector<std::string> known_;
  std::function<R(const SceneValue&)> construct_;
};

// A constructor argument: the member's value, or the type's default when the member is missing.
template <class A>
A ReadArgument(const SceneValue& record, std::string_view name) {
  if (!record.Has(name)) return A{};
  return SceneField<A>::Read(record.Member(name));
}

}  // namespace scene_detail

class SceneTypes;

// Declares the fields of one component type. Declaring a field again replaces it.
template <class T>
class ComponentTypeBuilder {
 public:
  explicit ComponentTypeBuilder(scene_detail::ComponentTypeInfo& info) : info_(&info) {}

  // A data member of T or of a base class of it.
  template <class V, class C>
  ComponentTypeBuilder& Field(std::string name, V C::*member) requires(!std::is_function_v<V>) {
    static_assert(std::is_base_of_v<C, T>, "the field belongs to another class");
    std::function<scene_detail::KeptField(const SceneValue&)> keep;
    if constexpr (std::is_copy_assignable_v<V>) {
      keep =
          scene_detail::KeepWith<T, V>([member](T& component, const V& value) { component.*member = value; });
    }
    Set(
        std::move(name),
        [member](Component* component, const SceneValue& value) {
          V read = SceneField<V>::Read(value);
          if (component != nullptr) static_cast<T*>(component)->*member = std::move(read);
        },
        std::move(keep));
    return *this;
  }

  // A field set through a setter: a member function of T (or a base), or a callable taking (T&, V).
  template <class S>
  ComponentTypeBuilder& Property(std::string name, S setter) {
    using V = typename scene_detail::SetterArg<S>::type;
    Set(
        std::move(name),
        [setter](Component* component, const SceneValue& value) {
          V read = SceneField<V>::Read(value);
          if (component != nullptr) std::invoke(setter, *static_cast<T*>(component), std::move(read));
        },
        scene_detail::KeepWith<T, V>(
            [setter](T& component, const V& value) { std::invoke(setter, component, V(value)); }));
    return *this;
  }

  const std::string& Name() const { return info_->name; }

 private:
  void Set(std::string name, std::function<void(Component*, const SceneValue&)> read,
           std::function<scene_detail::KeptField(const SceneValue&)> keep) {
    for (scene_detail::FieldInfo& field : info_->fields) {
      if (field.name == name) {
        field.read = std::move(read);
        field.keep = std::move(keep);
        return;
      }
    }
    info_->fields.push_back({std::move(name), std::move(read), std::move(keep)});
  }

  scene_detail::ComponentTypeInfo* info_;
};

// Declares the fields of one record type: data members of a default-constructible record, or the
// arguments of a constructor, each read from the member of that name (its type's default when the
// member is missing).
template <class R>
class RecordTypeBuilder {
 public:
  explicit RecordTypeBuilder(scene_detail::RecordInfoOf<R>& info) : info_(&info) {}

  template <class V, class C>
  RecordTypeBuilder& Field(std::string name, V C::*member) requires(!std::is_function_v<V>) {
    static_assert(std::is_base_of_v<C, R>, "the field belongs to another class");
    info_->AddMember(std::move(name), [member](R& record, const SceneValue& value) {
      record.*member = SceneField<V>::Read(value);
    });
    return *this;
  }

  template <class... A>
  RecordTypeBuilder& Constructor(std::array<const char*, sizeof...(A)> names) {
    std::vector<std::string> list(names.begin(), names.end());
    info_->SetConstructor(std::move(list), [names](const SceneValue& value) {
      return Construct<A...>(value, names, std::index_sequence_for<A...>{});
    });
    return *this;
  }

 private:
  template <class... A, std::size_t... I>
  static R Construct(const SceneValue& value, const std::array<const char*, sizeof...(A)>& names,
                     std::index_sequence<I...>) {
    // Braces read the arguments in order, so the first bad one is the one reported.
    return R{scene_detail::ReadArgument<A>(value, names[I])...};
  }

  scene_detail::RecordInfoOf<R>* info_;
};

class SceneTypes {
 public:
  using Registrar = void (*)(SceneTypes&);

  // Knows the Transform, whose fields are localPosition, localEulerAngles and localScale.
  SceneTypes();
  SceneTypes(const SceneTypes&) = delete;
  SceneTypes& operator=(const SceneTypes&) = delete;

  // The process-wide types that the subsystems' registrars fill at start-up.
  static SceneTypes& Default();

  // A component type by its scene file name; Base, when given, is a declared type whose fields it
  // inherits. Asking again for the same name continues its declaration; the same name for another C++
  // type, or another name for the same one, is a std::logic_error.
  template <class T, class Base = void>
  ComponentTypeBuilder<T> ComponentType(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "a component type derives from engine::Component");
    scene_detail::ComponentTypeInfo& info = AddComponent(std::move(name), typeid(T));
    if constexpr (!std::is_abstract_v<T>) info.add = &scene_detail::AddTo<T>;
    info.throwPointer = &scene_detail::ThrowPointer<T>;
    info.isBehaviour = std::is_base_of_v<Behaviour, T>;
    if constexpr (!std::is_void_v<Base>) {
      static_assert(std::is_base_of_v<Base, T>, "not a base class");
      SetBase(info, typeid(Base));
    }
    return ComponentTypeBuilder<T>(info);
  }

  template <class R>
  RecordTypeBuilder<R> RecordType(std::string name) {
    static_assert(!std::is_base_of_v<Object, R>, "engine objects are components, not records");
    for (const auto& record : records_) {
      if (record.type == std::type_index(typeid(R))) {
        return RecordTypeBuilder<R>(static_cast<scene_detail::RecordInfoOf<R>&>(*record.info));
      }
    }
    CheckRecordName(name);
    auto info = std::make_unique<scene_detail::RecordInfoOf<R>>(std::move(name));
    auto& added = *info;
    records_.push_back({typeid(R), std::move(info)});
    return RecordTypeBuilder<R>(added);
  }

  void Register(Registrar registrar) { registrar(*this); }

  const scene_detail::ComponentTypeInfo* FindComponent(std::string_view name) const;
  const scene_detail::ComponentTypeInfo* FindComponent(std::type_index type) const;
  const scene_detail::RecordInfo* FindRecord(std::type_index type) const;
  std::vector<std::string> ComponentNames() const;
  // A number of its own, never reused: what caches of declarations are keyed by.
  std::uint64_t Serial() const { return serial_; }

  // Adds a new component of the named type, as AddComponent from Lua does. Throws std::invalid_argument
  // for a name that is not declared, an abstract type and the Transform.
  Component& Add(SceneObject& object, std::string_view typeName) const;

 private:
  struct Record {
    std::type_index type;
    std::unique_ptr<scene_detail::RecordInfo> info;
  };

  scene_detail::ComponentTypeInfo& AddComponent(std::string name, std::type_index type);
  void SetBase(scene_detail::ComponentTypeInfo& info, std::type_index base);
  void CheckRecordName(const std::string& name) const;

  // Held by pointer: the infos' addresses stay as more are declared.
  std::vector<std::unique_ptr<scene_detail::ComponentTypeInfo>> components_;
  std::unordered_map<std::string_view, const scene_detail::ComponentTypeInfo*> byName_;
  std::vector<Record> records_;
  std::uint64_t serial_;
};

}  // namespace engine
