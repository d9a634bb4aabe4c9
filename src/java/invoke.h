// The typed calling convention of the Java bridge: how C++ arguments and results map to JNI types and
// descriptors, and the one entry point through which every call, field access and construction passes.
// Nothing here needs jni.h, so the bridge's users compile on hosts without a JDK.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace java {

class GlobalRef;
class Object;
class Class;

// An explicit JNI descriptor, for members whose parameters, result or type are classes other than
// java.lang.String and java.lang.Object: Signature{"(Landroid/content/Context;Z)V"} for a method,
// Signature{"Landroid/app/Activity;"} for a field. Calls check it against the C++ arguments.
struct Signature {
  std::string_view text;
};

namespace detail {

struct OpaqueRef;              // what a jobject points at, as the bridge's headers see it
using RefHandle = OpaqueRef*;  // a JNI global reference
struct ClassData;              // a class handle with its cached member ids (defined by the backend)

enum class Kind : std::uint8_t { Void, Bool, Int, Long, Float, Double, String, Bytes, Strings, Object };
enum class Member : std::uint8_t { Method, StaticMethod, Constructor, Field, StaticField };

// One argument, borrowed from the caller for the length of the call.
struct Arg {
  struct Text {
    const char* data;
    std::size_t size;
  };
  struct Octets {
    const std::uint8_t* data;
    std::size_t size;
  };
  Kind kind;
  union {
    bool z;
    std::int32_t i;
    std::int64_t j;
    float f;
    double d;
    Text text;
    Octets bytes;
    const std::vector<std::string>* strings;
    RefHandle object;
  };
};

// Runs a member of `cls`: `self` is the object for instance members, null for static ones. For methods
// and constructors `descriptor` is the method descriptor; for fields it is the field's type, and a write
// passes its value as the one argument. `out` points at the C++ result of kind `result` (a GlobalRef
// for objects), or is null for Void. Throws JavaError, SignatureError or UnavailableError.
void Invoke(ClassData& cls, RefHandle self, Member member, std::string_view name, std::string_view descriptor,
            const Arg* args, std::size_t count, Kind result, void* out);

std::shared_ptr<ClassData> FindClass(std::string_view name);
std::shared_ptr<ClassData> ClassOf(RefHandle object);
const std::string& ClassName(
    const ClassData& cls);                    // dotted: "com.zerun.pay.APAndroidAgent$OnPayFinishedListener"
RefHandle ClassHandle(const ClassData& cls);  // the java.lang.Class object, owned by `cls`
RefHandle NewGlobal(RefHandle handle);
void DeleteGlobal(RefHandle handle) noexcept;
bool SameObject(RefHandle a, RefHandle b);

// ---- C++ types as JNI types

template <class T>
struct ArgTraits;  // no mapping: a compile error names the type

template <>
struct ArgTraits<bool> {
  static constexpr std::string_view descriptor = "Z";
  static Arg Make(bool v) { return Arg{.kind = Kind::Bool, .z = v}; }
};
template <class T>
requires(std::is_integral_v<T>&& std::is_signed_v<T> && sizeof(T) == 4) struct ArgTraits<T> {
  static constexpr std::string_view descriptor = "I";
  static Arg Make(T v) { return Arg{.kind = Kind::Int, .i = v}; }
};
template <class T>
requires(std::is_integral_v<T>&& std::is_signed_v<T> && sizeof(T) == 8) struct ArgTraits<T> {
  static constexpr std::string_view descriptor = "J";
  static Arg Make(T v) { return Arg{.kind = Kind::Long, .j = v}; }
};
template <>
struct ArgTraits<float> {
  static constexpr std::string_view descriptor = "F";
  static Arg Make(float v) { return Arg{.kind = Kind::Float, .f = v}; }
};
template <>
struct ArgTraits<double> {
  static constexpr std::string_view descriptor = "D";
  static Arg Make(double v) { return Arg{.kind = Kind::Double, .d = v}; }
};
struct TextArgTraits {
  static constexpr std::string_view descriptor = "Ljava/lang/String;";
  static Arg Make(std::string_view v) { return Arg{.kind = Kind::String, .text = {v.data(), v.size()}}; }
};
template <>
struct ArgTraits<std::string> : TextArgTraits {};
template <>
struct ArgTraits<std::string_view> : TextArgTraits {};
template <>
struct ArgTraits<const char*> : TextArgTraits {};
template <>
struct ArgTraits<char*> : TextArgTraits {};
struct BytesArgTraits {
  static constexpr std::string_view descriptor = "[B";
  static Arg Make(std::span<const std::uint8_t> v) {
    return Arg{.kind = Kind::Bytes, .bytes = {v.data(), v.size()}};
  }
};
template <>
struct ArgTraits<std::vector<std::uint8_t>> : BytesArgTraits {};
template <>
struct ArgTraits<std::span<const std::uint8_t>> : BytesArgTraits {};
template <>
struct ArgTraits<std::vector<std::string>> {
  static constexpr std::string_view descriptor = "[Ljava/lang/String;";
  static Arg Make(const std::vector<std::string>& v) { return Arg{.kind = Kind::Strings, .strings = &v}; }
};
template <>
struct ArgTraits<std::nullptr_t> {
  static constexpr std::string_view descriptor = "Ljava/lang/Object;";
  static Arg Make(std::nullptr_t) { return Arg{.kind = Kind::Object, .object = nullptr}; }
};
// GlobalRef, Object and Class are specialised in their own headers.

// Results: the kind, the descriptor, what the backend fills (Storage) and how it becomes the result.
template <class T>
struct ResultTraits;
template <>
struct ResultTraits<void> {
  static constexpr Kind kind = Kind::Void;
  static constexpr std::string_view descriptor = "V";
};
template <class T, Kind K, const char* D>
struct PlainResult {
  using Storage = T;
  static constexpr Kind kind = K;
  static constexpr std::string_view descriptor = D;
  static T From(Storage&& v) { return std::move(v); }
};
inline constexpr char kZ[] = "Z", kI[] = "I", kJ[] = "J", kF[] = "F", kD[] = "D",
                      kString[] = "Ljava/lang/String;", kBytes[] = "[B", kStrings[] = "[Ljava/lang/String;";
template <>
struct ResultTraits<bool> : PlainResult<bool, Kind::Bool, kZ> {};
template <>
struct ResultTraits<std::int32_t> : PlainResult<std::int32_t, Kind::Int, kI> {};
template <>
struct ResultTraits<std::int64_t> : PlainResult<std::int64_t, Kind::Long, kJ> {};
template <>
struct ResultTraits<float> : PlainResult<float, Kind::Float, kF> {};
template <>
struct ResultTraits<double> : PlainResult<double, Kind::Double, kD> {};
template <>
struct ResultTraits<std::string> : PlainResult<std::string, Kind::String, kString> {};
template <>
struct ResultTraits<std::vector<std::uint8_t>> : PlainResult<std::vector<std::uint8_t>, Kind::Bytes, kBytes> {
};
template <>
struct ResultTraits<std::vector<std::string>>
    : PlainResult<std::vector<std::string>, Kind::Strings, kStrings> {};
// Object results are specialised in object.h.

template <class T>
using Bare = std::remove_cvref_t<std::decay_t<T>>;

template <class T>
Arg MakeArg(const T& value) {
  return ArgTraits<Bare<T>>::Make(value);
}

// The method descriptor of a call with these C++ types, built once per combination.
template <class R, class... A>
const std::string& MethodDescriptor() {
  static const std::string descriptor = [] {
    std::string d = "(";
    (d.append(ArgTraits<Bare<A>>::descriptor), ...);
    d += ')';
    d.append(ResultTraits<R>::descriptor);
    return d;
  }();
  return descriptor;
}

template <class R>
const std::string& FieldDescriptor() {
  static const std::string descriptor(ResultTraits<R>::descriptor);
  return descriptor;
}

// Runs the member and converts its result to R.
template <class R, class... A>
R Run(ClassData& cls, RefHandle self, Member member, std::string_view name, std::string_view descriptor,
      const A&... args) {
  const Arg packed[sizeof...(A) + 1] = {MakeArg(args)..., Arg{.kind = Kind::Void, .z = false}};
  if constexpr (std::is_void_v<R>) {
    Invoke(cls, self, member, name, descriptor, packed, sizeof...(A), Kind::Void, nullptr);
  } else {
    typename ResultTraits<R>::Storage out{};
    Invoke(cls, self, member, name, descriptor, packed, sizeof...(A), ResultTraits<R>::kind, &out);
    return ResultTraits<R>::From(std::move(out));
  }
}

}  // namespace detail
}  // namespace java
