// Binding C++ callables to Lua: argument reading, result pushing, and the members of exported classes.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <lua.hpp>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "lua/boundary.h"
#include "lua/class_info.h"
#include "lua/convert.h"
#include "lua/stack_guard.h"
#include "lua/type_error.h"

namespace lua {

// A bound function that pushed its results itself (it takes a lua_State* parameter) returns Pushed{n}.
// When its arguments hold resources it runs inside a protected push (detail::ProtectedPush), on a frame
// of its own: it reads its arguments from its parameters, never from the stack.
struct Pushed {
  int count = 1;
};

namespace detail {

template <class... T>
struct TypeList {};

template <class R, class... A>
struct SignatureOf {
  using Result = R;
  using Params = TypeList<A...>;
};

template <class F>
struct CallOperator;
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...)> : SignatureOf<R, A...> {};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) const> : SignatureOf<R, A...> {};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) noexcept> : SignatureOf<R, A...> {};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) const noexcept> : SignatureOf<R, A...> {};

// The result and parameters of a callable; members take their object as the first parameter.
template <class F>
struct Signature : CallOperator<decltype(&F::operator())> {};
template <class R, class... A>
struct Signature<R (*)(A...)> : SignatureOf<R, A...> {};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : SignatureOf<R, A...> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> : SignatureOf<R, C&, A...> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> : SignatureOf<R, const C&, A...> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) noexcept> : SignatureOf<R, C&, A...> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const noexcept> : SignatureOf<R, const C&, A...> {};

template <class P>
inline constexpr bool kIsState = std::is_same_v<std::remove_cv_t<P>, lua_State*>;

// The stack index each parameter reads; a lua_State* parameter reads none.
template <class... P>
constexpr std::array<int, sizeof...(P)> ArgIndices() {
  std::array<int, sizeof...(P)> indices{};
  int next = 1;
  std::size_t i = 0;
  ((indices[i++] = kIsState<P> ? 0 : next++), ...);
  return indices;
}

template <class... P>
constexpr std::pair<int, int> Arity() {
  constexpr bool reads[] = {!kIsState<P>..., false};
  constexpr bool optional[] = {AcceptsNil<std::remove_cvref_t<P>>::value..., false};
  int max = 0;
  for (std::size_t i = 0; i < sizeof...(P); ++i) max += reads[i] ? 1 : 0;
  int min = max;
  for (std::size_t i = sizeof...(P); i-- > 0;) {
    if (!reads[i]) continue;
    if (!optional[i]) break;
    --min;
  }
  return {min, max};
}

// Converts argument `idx`; a TypeError becomes an ArgError of that argument.
template <class D>
D CheckArg(lua_State* L, int idx) {
  try {
    return Convert<D>::Check(L, idx);
  } catch (const ArgError&) {
    throw;
  } catch (const TypeError& e) {
    throw ArgError(idx, e.what());
  }
}

// One argument, converted before the call and alive during it.
template <class P, class Enable = void>
class Arg {
 public:
  using D = std::remove_cvref_t<P>;
  Arg(lua_State* L, int idx) : value_(CheckArg<D>(L, idx)) {}
  decltype(auto) Get() {
    if constexpr (std::is_lvalue_reference_v<P>) {
      return (value_);
    } else {
      return std::move(value_);
    }
  }

 private:
  D value_;
};

template <>
class Arg<lua_State*> {
 public:
  Arg(lua_State* L, int) : L_(L) {}
  lua_State* Get() { return L_; }

 private:
  lua_State* L_;
};

struct NoTemporary {};

// A reference to an exported object points into its userdata; a const reference to a record may also
// be made from a Lua table, into a temporary that lives for the call.
template <class P>
class Arg<P, std::enable_if_t<std::is_lvalue_reference_v<P> && kIsUserType<std::remove_cvref_t<P>>>> {
 public:
  using D = std::remove_cvref_t<P>;
  static constexpr bool kFromTable = std::is_const_v<std::remove_reference_t<P>> && !kIsEngine<D> &&
                                     !std::is_abstract_v<D> && std::is_default_constructible_v<D>;

  Arg(lua_State* L, int idx) {
    if constexpr (kFromTable) {
      if (lua_type(L, idx) == LUA_TTABLE) {
        try {
          temporary_.emplace(UserTypeConvert<D>::FromTable(L, idx));
        } catch (const TypeError& e) {
          throw ArgError(idx, e.what());
        }
        object_ = &*temporary_;
        return;
      }
    }
    try {
      object_ = &CheckReference<D>(L, idx);
    } catch (const TypeError& e) {
      throw ArgError(idx, e.what());
    }
  }
  P Get() { return *object_; }

 private:
  D* object_ = nullptr;
  std::conditional_t<kFromTable, std::optional<D>, NoTemporary> temporary_;
};

template <class D>
inline constexpr bool kIsConstSpan = false;
template <class T>
inline constexpr bool kIsConstSpan<std::span<const T>> = true;

// A read-only list: bytes view the Lua string itself, other elements are read into storage that lives
// for the call.
template <class P>
class Arg<P, std::enable_if_t<kIsConstSpan<std::remove_cvref_t<P>>>> {
 public:
  using Span = std::remove_cvref_t<P>;
  using T = std::remove_const_t<typename Span::element_type>;
  Arg(lua_State* L, int idx) {
    if constexpr (kIsByte<T>) {
      view_ = CheckArg<Span>(L, idx);
    } else {
      storage_ = CheckArg<std::vector<T>>(L, idx);
      view_ = storage_;
    }
  }
  Span Get() { return view_; }

 private:
  Span view_;
  std::conditional_t<kIsByte<T>, NoTemporary, std::vector<T>> storage_;
};

template <std::size_t I, class P>
struct ArgSlot : Arg<P> {
  using Arg<P>::Arg;
};

template <class Indices, class... P>
struct ArgPack;
// Bases are initialised left to right, so arguments are read in order and the first bad one is reported.
template <std::size_t... I, class... P>
struct ArgPack<std::index_sequence<I...>, P...> : ArgSlot<I, P>... {
  ArgPack([[maybe_unused]] lua_State* L, const std::array<int, sizeof...(P)>& indices)
      : ArgSlot<I, P>(L, indices[I])... {}
};

// Pushes a call's result; returns how many values it pushed.
template <class R, class V>
int PushResult(lua_State* L, V&& value) {
  if constexpr (std::is_same_v<std::remove_cvref_t<R>, Pushed>) {
    return value.count;
  } else if constexpr (std::is_lvalue_reference_v<R> && kIsEngine<std::remove_cvref_t<R>>) {
    Convert<std::remove_cvref_t<R>*>::Push(L, &value);
    return 1;
  } else {
    Convert<std::decay_t<R>>::Push(L, std::forward<V>(value));
    return 1;
  }
}

// Pushes `value`, the result of a call, as R. Unless nothing held by the pushing frames needs a
// destructor (`kDirect`), through ProtectedPush, so that a lack of memory unwinds them as an exception.
template <class R, bool kDirect, class V>
int PushCallResult(lua_State* L, V&& value) {
  if constexpr (kDirect) {
    return PushResult<R>(L, std::forward<V>(value));
  } else {
    return ProtectedPush(L, [&value](lua_State* S) { return PushResult<R>(S, std::forward<V>(value)); });
  }
}

template <class R>
inline constexpr bool kTrivialResult = std::is_trivially_destructible_v<std::decay_t<R>>;

template <class P>
void AddParamType(CallableTypes& types) {
  if constexpr (!kIsState<P>)
    types.params.push_back({&LuaTypeName<P>, AcceptsNil<std::remove_cvref_t<P>>::value});
}

// The Lua types of a callable's parameters (those Lua passes) and result.
template <class R, class... P>
CallableTypes TypesOf() {
  CallableTypes types;
  (AddParamType<P>(types), ...);
  if constexpr (!std::is_void_v<R>) types.result = &LuaTypeName<R>;
  return types;
}

template <class F, class R, class... P>
class BoundCallable final : public Callable {
 public:
  explicit BoundCallable(F f)
      : Callable(Arity<P...>().first, Arity<P...>().second, TypesOf<R, P...>()), f_(std::move(f)) {}

  int Invoke(lua_State* L) const override {
    StackGuard guard(L);
    int n = Call(L, std::index_sequence_for<P...>{});
    guard.Expect(n);
    return n;
  }

 private:
  template <std::size_t... I>
  int Call(lua_State* L, std::index_sequence<I...>) const {
    static constexpr std::array<int, sizeof...(P)> kIndices = ArgIndices<P...>();
    // Arguments that hold nothing to release may be jumped over by a memory error.
    static constexpr bool kTrivialArgs = (std::is_trivially_destructible_v<ArgSlot<I, P>> && ...);
    if (!lua_checkstack(L, 4)) throw std::runtime_error("Lua stack overflow");
    ArgPack<std::index_sequence<I...>, P...> args(L, kIndices);
    auto call = [&]() -> decltype(auto) {
      return std::invoke(f_, static_cast<ArgSlot<I, P>&>(args).Get()...);
    };
    if constexpr (std::is_void_v<R>) {
      call();
      return 0;
    } else if constexpr (std::is_same_v<std::remove_cvref_t<R>, Pushed>) {
      if constexpr (kTrivialArgs) {
        return call().count;
      } else {
        return ProtectedPush(L, [&call](lua_State*) { return call().count; });
      }
    } else {
      constexpr bool kDirect = kTrivialArgs && kTrivialResult<R>;
      return PushCallResult<R, kDirect>(L, call());
    }
  }

  F f_;
};

template <class F, class R, class... P>
std::shared_ptr<Callable> MakeCallable(F f, TypeList<P...>) {
  return std::make_shared<BoundCallable<F, R, P...>>(std::move(f));
}

// A callable of any kind, with the parameters its signature gives.
template <class F>
std::shared_ptr<Callable> MakeCallable(F f) {
  using S = Signature<std::decay_t<F>>;
  return MakeCallable<std::decay_t<F>, typename S::Result>(std::move(f), typename S::Params{});
}

// A member of T given as a pointer to a member function of T or a base: its object is read as a T.
template <class T, class Self, class... A>
TypeList<std::conditional_t<std::is_const_v<std::remove_reference_t<Self>>, const T&, T&>, A...> SelfAs(
    TypeList<Self, A...>);

template <class T, class F>
std::shared_ptr<Callable> MakeMember(F f) {
  using S = Signature<std::decay_t<F>>;
  if constexpr (std::is_member_function_pointer_v<std::decay_t<F>>) {
    return MakeCallable<std::decay_t<F>, typename S::Result>(std::move(f),
                                                             decltype(SelfAs<T>(typename S::Params{})){});
  } else {
    return MakeCallable(std::move(f));
  }
}

// The value type a setter (object, value) takes.
template <class Params>
struct SetterValue;
template <class Self, class V>
struct SetterValue<TypeList<Self, V>> {
  using type = std::remove_cvref_t<V>;
};

// Reads a property value for a setter taking `V`.
template <class V>
V CheckValue(lua_State* L, int idx) {
  return Convert<V>::Check(L, idx);
}

// The setter of a read-only property.
struct NoSetter {
  void operator()(int) const {}
};

template <class T>
T& Self(lua_State* L) {
  return CheckReference<T>(L, 1);
}

// obj.name for a data member.
template <class T, class V, class C>
class FieldAccessor final : public Accessor {
 public:
  explicit FieldAccessor(V C::*member) : member_(member) {}
  void Get(lua_State* L) const override {
    StackGuard guard(L, 1);
    PushResult<const V&>(L, Self<T>(L).*member_);
  }
  bool Writable() const override { return !std::is_const_v<V>; }
  LuaTypeFn Type() const override { return &LuaTypeName<V>; }
  void Set(lua_State* L, int valueIdx) const override { Assign(L, &Self<T>(L), valueIdx); }
  void Assign(lua_State* L, void* object, int valueIdx) const override {
    if constexpr (std::is_const_v<V>) {
      throw std::logic_error("read-only field");
    } else {
      StackGuard guard(L);
      static_cast<T*>(object)->*member_ = CheckValue<std::remove_cv_t<V>>(L, valueIdx);
    }
  }

 private:
  V C::*member_;
};

// obj.name through a getter (object) -> value and an optional setter (object, value).
template <class T, class G, class S>
class PropertyAccessor final : public Accessor {
 public:
  PropertyAccessor(G getter, std::optional<S> setter)
      : getter_(std::move(getter)), setter_(std::move(setter)) {}
  void Get(lua_State* L) const override {
    StackGuard guard(L, 1);
    using R = typename Signature<G>::Result;
    PushCallResult<R, kTrivialResult<R>>(L, std::invoke(getter_, Self<T>(L)));
  }
  bool Writable() const override { return setter_.has_value(); }
  LuaTypeFn Type() const override { return &LuaTypeName<typename Signature<G>::Result>; }
  void Set(lua_State* L, int valueIdx) const override { Assign(L, &Self<T>(L), valueIdx); }
  void Assign(lua_State* L, void* object, int valueIdx) const override {
    if constexpr (std::is_same_v<S, NoSetter>) {
      throw std::logic_error("read-only property");
    } else {
      StackGuard guard(L);
      using V = typename SetterValue<typename Signature<S>::Params>::type;
      std::invoke(*setter_, *static_cast<T*>(object), CheckValue<V>(L, valueIdx));
    }
  }

 private:
  G getter_;
  std::optional<S> setter_;
};

template <class S>
struct ValueOfStaticSetter;
template <class V>
struct ValueOfStaticSetter<TypeList<V>> {
  using type = std::remove_cvref_t<V>;
};

// Host.T.name through a getter () -> value and an optional setter (value).
template <class G, class S>
class StaticAccessor final : public Accessor {
 public:
  StaticAccessor(G getter, std::optional<S> setter)
      : getter_(std::move(getter)), setter_(std::move(setter)) {}
  void Get(lua_State* L) const override {
    StackGuard guard(L, 1);
    using R = typename Signature<G>::Result;
    PushCallResult<R, kTrivialResult<R>>(L, std::invoke(getter_));
  }
  bool Writable() const override { return setter_.has_value(); }
  LuaTypeFn Type() const override { return &LuaTypeName<typename Signature<G>::Result>; }
  void Set(lua_State* L, int valueIdx) const override { Assign(L, nullptr, valueIdx); }
  void Assign(lua_State* L, void*, int valueIdx) const override {
    if constexpr (std::is_same_v<S, NoSetter>) {
      throw std::logic_error("read-only property");
    } else {
      StackGuard guard(L);
      using V = typename ValueOfStaticSetter<typename Signature<S>::Params>::type;
      std::invoke(*setter_, CheckValue<V>(L, valueIdx));
    }
  }

 private:
  G getter_;
  std::optional<S> setter_;
};

}  // namespace detail
}  // namespace lua

namespace lua::detail {
// Pushes a userdata that will own a callable (empty yet), with the finalizer that releases it.
std::shared_ptr<const Callable>* NewOwnedCallable(lua_State* L);
// Replaces the userdata on the top by the Lua function that calls its callable.
void FinishOwnedCallable(lua_State* L, const char* name);

// Pushes a Lua function that calls the callable `make()` gives and keeps it alive as long as Lua holds
// the function. The callable is made only once Lua has given the memory that owns it.
template <class Make>
void PushOwnedCallable(lua_State* L, Make&& make, const char* name) {
  std::shared_ptr<const Callable>* owner = NewOwnedCallable(L);
  try {
    *owner = make();
  } catch (...) {
    lua_pop(L, 1);
    throw;
  }
  FinishOwnedCallable(L, name);
}
}  // namespace lua::detail
