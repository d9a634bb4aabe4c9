// lua::Class<T>: the builder that describes one exported class (see lua::Exports).
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "lua/callable.h"
#include "lua/class_info.h"
#include "lua/live_list.h"
#include "lua/user_type.h"

namespace lua {

// The names of a bound function's parameters, as Lua editors show them (a method's object is not
// named); none given: p1, p2...
using ParamNames = std::vector<std::string>;

namespace detail {
// Adds an overload to `member` of `cls`; throws std::logic_error naming both when an overload already
// accepts one of the argument counts it does.
void AddOverload(const ClassInfo& cls, MemberInfo& member, std::shared_ptr<const Callable> callable);
// Gives `callable`, an overload of `member`, its parameters' names; throws std::logic_error when they
// are not one Lua name for each parameter (after the object of a method).
void NameParams(const ClassInfo& cls, const std::string& member, Callable& callable, ParamNames names,
                bool method);
}  // namespace detail

// Members, as Lua sees them (the class at Host.A.B):
//   Constructor<A...>([names])        Host.A.B(args): a new value in a userdata
//   SharedConstructor<A...>([names])  Host.A.B(args): a new std::shared_ptr<T>
//   Static(name, fn[, names])  Host.A.B.name(args)
//   StaticProperty(name, get[, set])  Host.A.B.name, Host.A.B.name = v
//   Method(name, &T::M or fn(T&, ...)[, names])  obj:name(args)
//   Property(name, get[, set]) obj.name, obj.name = v (get: T -> V, set: (T&, V))
//   Field(name, &T::field)     obj.name, obj.name = v
//   ListField(name, &T::list)  obj.name: a live view of a std::vector field (lua/live_list.h)
// Registering a name again adds an overload, told apart from the others by the number of arguments:
// two overloads that both accept some number of arguments are refused (std::logic_error). `names` name
// the parameters for Lua editors (ParamNames).
// T is void for a class of statics only.
template <class T>
class Class {
 public:
  explicit Class(detail::ClassInfo& info) : info_(&info) {}

  template <class... A>
  Class& Constructor(ParamNames names = {}) requires(!std::is_void_v<T>) {
    static_assert(!detail::kIsEngine<T>, "engine objects are made by the engine, not by Lua");
    AddOverload(info_->constructors,
                detail::MakeCallable<Pushed (*)(lua_State*, A && ...), Pushed>(
                    &NewValue<A...>, detail::TypeList<lua_State*, A&&...>{}),
                std::move(names), false);
    return *this;
  }

  template <class... A>
  Class& SharedConstructor(ParamNames names = {}) requires(!std::is_void_v<T>) {
    static_assert(!detail::kIsEngine<T>, "engine objects are made by the engine, not by Lua");
    AddOverload(info_->constructors,
                detail::MakeCallable<Pushed (*)(lua_State*, A && ...), Pushed>(
                    &NewShared<A...>, detail::TypeList<lua_State*, A&&...>{}),
                std::move(names), false);
    return *this;
  }

  template <class F>
  Class& Static(std::string name, F fn, ParamNames names = {}) {
    AddOverload(Named(info_->statics, std::move(name)), detail::MakeCallable(std::move(fn)), std::move(names),
                false);
    return *this;
  }

  template <class G>
  Class& StaticProperty(std::string name, G getter) {
    return AddStaticProperty(std::move(name), std::move(getter), std::optional<detail::NoSetter>());
  }
  template <class G, class S>
  Class& StaticProperty(std::string name, G getter, S setter) {
    return AddStaticProperty(std::move(name), std::move(getter), std::optional<S>(std::move(setter)));
  }

  template <class F>
  Class& Method(std::string name, F fn, ParamNames names = {}) requires(!std::is_void_v<T>) {
    AddOverload(Named(info_->methods, std::move(name)), detail::MakeMember<T>(std::move(fn)),
                std::move(names), true);
    return *this;
  }

  template <class G>
  Class& Property(std::string name, G getter) requires(!std::is_void_v<T>) {
    return AddProperty(std::move(name), std::move(getter), std::optional<detail::NoSetter>());
  }
  template <class G, class S>
  Class& Property(std::string name, G getter, S setter) requires(!std::is_void_v<T>) {
    return AddProperty(std::move(name), std::move(getter), std::optional<S>(std::move(setter)));
  }

  template <class V, class C>
  Class& Field(std::string name, V C::*member) requires(!std::is_void_v<T> && !std::is_function_v<V>) {
    static_assert(std::is_base_of_v<C, T>, "the field belongs to another class");
    SetProperty(info_->properties, std::move(name), std::make_shared<detail::FieldAccessor<T, V, C>>(member));
    return *this;
  }

  template <class V, class C>
  Class& ListField(std::string name, std::vector<V> C::*member) requires(!std::is_void_v<T>) {
    static_assert(std::is_base_of_v<C, T>, "the field belongs to another class");
    SetProperty(info_->properties, std::move(name), std::make_shared<detail::ListAccessor<T, V, C>>(member));
    return *this;
  }

  const std::string& Name() const { return info_->name; }

 private:
  // The arguments stay in the caller's frame, so that nothing here needs a destructor while Lua
  // allocates the userdata.
  template <class... A>
  static Pushed NewValue(lua_State* L, A&&... args) {
    detail::PushNewValue<T>(L, std::forward<A>(args)...);
    return {};
  }
  template <class... A>
  static Pushed NewShared(lua_State* L, A&&... args) {
    detail::PushNewShared<T>(L, std::forward<A>(args)...);
    return {};
  }

  template <class G, class S>
  Class& AddProperty(std::string name, G getter, std::optional<S> setter) {
    using Getter = std::decay_t<G>;
    SetProperty(
        info_->properties, std::move(name),
        std::make_shared<detail::PropertyAccessor<T, Getter, S>>(std::move(getter), std::move(setter)));
    return *this;
  }
  template <class G, class S>
  Class& AddStaticProperty(std::string name, G getter, std::optional<S> setter) {
    using Getter = std::decay_t<G>;
    SetProperty(info_->staticProperties, std::move(name),
                std::make_shared<detail::StaticAccessor<Getter, S>>(std::move(getter), std::move(setter)));
    return *this;
  }

  static detail::MemberInfo& Named(std::vector<detail::MemberInfo>& members, std::string name) {
    for (detail::MemberInfo& member : members) {
      if (member.name == name) return member;
    }
    return members.emplace_back(detail::MemberInfo{std::move(name), {}});
  }
  void AddOverload(detail::MemberInfo& member, std::shared_ptr<detail::Callable> callable, ParamNames names,
                   bool method) {
    if (!names.empty()) detail::NameParams(*info_, member.name, *callable, std::move(names), method);
    detail::AddOverload(*info_, member, std::move(callable));
  }
  // A property registered again replaces the earlier one.
  static void SetProperty(std::vector<detail::PropertyInfo>& properties, std::string name,
                          std::shared_ptr<const detail::Accessor> accessor) {
    for (detail::PropertyInfo& property : properties) {
      if (property.name == name) {
        property.accessor = std::move(accessor);
        return;
      }
    }
    properties.push_back({std::move(name), std::move(accessor)});
  }

  detail::ClassInfo* info_;
};

}  // namespace lua
