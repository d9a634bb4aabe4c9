// java::Value: one argument of a Java call into the host, converted to C++ on the calling thread and
// owned by C++, so it can be handed to another thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "java/object.h"

namespace java {

class Value {
 public:
  // Boxed primitives arrive unboxed (Byte, Short and Character as Int), strings as text, byte[] as bytes,
  // String[] as texts; anything else stays a Java object.
  using Data = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string,
                            std::vector<std::uint8_t>, std::vector<std::string>, Object>;

  Value() = default;  // null
  // From any of the kinds above: Value(std::int32_t{3}), Value(std::string("text")).
  template <class T>
  requires(!std::is_same_v<std::remove_cvref_t<T>, Value> &&
           std::is_constructible_v<Data, T&&>) explicit Value(T&& value)
      : data_(std::forward<T>(value)) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(data_); }
  // Each accessor throws SignatureError when the value is of another kind; Long also takes an Int,
  // Double also a Float, and AsObject and String also take null.
  bool Bool() const;
  std::int32_t Int() const;
  std::int64_t Long() const;
  float Float() const;
  double Double() const;
  std::string String() const;
  const std::vector<std::uint8_t>& Bytes() const;
  const std::vector<std::string>& Strings() const;
  const java::Object& AsObject() const;
  // "null", "bool", "int", "long", "float", "double", "String", "byte[]", "String[]" or "object".
  std::string_view KindName() const;

  const Data& Raw() const { return data_; }

 private:
  Data data_;
};

}  // namespace java
