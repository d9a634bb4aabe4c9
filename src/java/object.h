// java::Object: a Java object held by C++ (a global reference) with its instance calls and fields.
#pragma once

#include <atomic>
#include <string_view>

#include "java/global_ref.h"
#include "java/invoke.h"

namespace java {

class Class;

// Calls name the Java member; the descriptor comes from the C++ types (int is I, std::int64_t J,
// std::string java.lang.String, std::vector<std::uint8_t> byte[], std::vector<std::string> String[],
// Object java.lang.Object), or is given with a Signature where a member takes or answers other classes:
//   dialog.Call<Object>("setData", Signature{"(D)Lcom/zerun/androidlib/pay/PayDialog;"}, 6.0);
// A result of void may drop whatever the member answers.
class Object {
 public:
  Object() = default;  // null
  explicit Object(GlobalRef ref) : ref_(std::move(ref)) {}

  Object(Object&& other) noexcept : ref_(std::move(other.ref_)), class_(other.class_.load()) {}
  Object& operator=(Object&& other) noexcept;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Object Copy() const;
  bool IsNull() const { return ref_.IsNull(); }
  bool SameAs(const Object& other) const { return ref_.SameAs(other.ref_); }
  const GlobalRef& Ref() const { return ref_; }
  // The object's runtime class.
  Class GetClass() const;

  template <class R = void, class... A>
  R Call(std::string_view method, const A&... args) const {
    return detail::Run<R>(Data(method), ref_.Handle(), detail::Member::Method, method,
                          detail::MethodDescriptor<R, A...>(), args...);
  }
  template <class R = void, class... A>
  R Call(std::string_view method, Signature signature, const A&... args) const {
    return detail::Run<R>(Data(method), ref_.Handle(), detail::Member::Method, method, signature.text,
                          args...);
  }

  template <class T>
  T Get(std::string_view field) const {
    return detail::Run<T>(Data(field), ref_.Handle(), detail::Member::Field, field,
                          detail::FieldDescriptor<T>());
  }
  template <class T>
  T Get(std::string_view field, Signature type) const {
    return detail::Run<T>(Data(field), ref_.Handle(), detail::Member::Field, field, type.text);
  }
  template <class T>
  void Set(std::string_view field, const T& value) const {
    detail::Run<void>(Data(field), ref_.Handle(), detail::Member::Field, field,
                      detail::ArgTraits<detail::Bare<T>>::descriptor, value);
  }
  template <class T>
  void Set(std::string_view field, Signature type, const T& value) const {
    detail::Run<void>(Data(field), ref_.Handle(), detail::Member::Field, field, type.text, value);
  }

 private:
  // The runtime class, or an error naming the member when the object is null.
  detail::ClassData& Data(std::string_view member) const;

  GlobalRef ref_;
  // The runtime class, found on the first call. Class data lives as long as the process, so a plain
  // pointer is enough; atomic because an object may be called from several threads.
  mutable std::atomic<detail::ClassData*> class_{nullptr};
};

namespace detail {
template <>
struct ArgTraits<GlobalRef> {
  static constexpr std::string_view descriptor = "Ljava/lang/Object;";
  static Arg Make(const GlobalRef& v) { return Arg{.kind = Kind::Object, .object = v.Handle()}; }
};
template <>
struct ArgTraits<Object> {
  static constexpr std::string_view descriptor = "Ljava/lang/Object;";
  static Arg Make(const Object& v) { return Arg{.kind = Kind::Object, .object = v.Ref().Handle()}; }
};
template <>
struct ResultTraits<Object> {
  using Storage = GlobalRef;
  static constexpr Kind kind = Kind::Object;
  static constexpr std::string_view descriptor = "Ljava/lang/Object;";
  static Object From(GlobalRef&& ref) { return Object(std::move(ref)); }
};
}  // namespace detail

}  // namespace java
