// java::Class: a Java class found by name, with its static calls, static fields and constructors.
// Handles are cheap to copy; every handle of one class shares the cached method and field ids.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "java/invoke.h"
#include "java/object.h"

namespace java {

// See Object for how calls name their Java signature.
//   java::Class util("com.zerun.AndroidUtil");
//   std::string locale = util.CallStatic<std::string>("getLocale");
class Class {
 public:
  // Dotted ("com.zerun.pay.APAndroidAgent$OnPayFinishedListener") or JNI ("com/zerun/...") form.
  // Throws JavaError (java.lang.ClassNotFoundException...) when no such class can be loaded.
  explicit Class(std::string_view name);
  explicit Class(std::shared_ptr<detail::ClassData> data) : data_(std::move(data)) {}

  const std::string& Name() const { return detail::ClassName(*data_); }
  // The java.lang.Class object.
  Object AsObject() const;
  detail::ClassData& Data() const { return *data_; }

  template <class R = void, class... A>
  R CallStatic(std::string_view method, const A&... args) const {
    return detail::Run<R>(*data_, nullptr, detail::Member::StaticMethod, method,
                          detail::MethodDescriptor<R, A...>(), args...);
  }
  template <class R = void, class... A>
  R CallStatic(std::string_view method, Signature signature, const A&... args) const {
    return detail::Run<R>(*data_, nullptr, detail::Member::StaticMethod, method, signature.text, args...);
  }

  template <class T>
  T GetStatic(std::string_view field) const {
    return detail::Run<T>(*data_, nullptr, detail::Member::StaticField, field, detail::FieldDescriptor<T>());
  }
  template <class T>
  T GetStatic(std::string_view field, Signature type) const {
    return detail::Run<T>(*data_, nullptr, detail::Member::StaticField, field, type.text);
  }

  template <class... A>
  Object New(const A&... args) const {
    return detail::Run<Object>(*data_, nullptr, detail::Member::Constructor, "<init>",
                               detail::MethodDescriptor<void, A...>(), args...);
  }
  // `signature` is the constructor's, ending in V: Signature{"(Landroid/app/Activity;)V"}.
  template <class... A>
  Object New(Signature signature, const A&... args) const {
    return detail::Run<Object>(*data_, nullptr, detail::Member::Constructor, "<init>", signature.text,
                               args...);
  }

 private:
  std::shared_ptr<detail::ClassData> data_;
};

namespace detail {
template <>
struct ArgTraits<Class> {
  static constexpr std::string_view descriptor = "Ljava/lang/Class;";
  static Arg Make(const Class& v) { return Arg{.kind = Kind::Object, .object = ClassHandle(v.Data())}; }
};
}  // namespace detail

}  // namespace java
