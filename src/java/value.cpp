/*
 * Reads a Value as one concrete C++ type. The accessors go through As, which returns the stored
 * alternative or throws a SignatureError naming the actual and the wanted kind; a few first accept
 * null or a narrower number.
 */
#include "java/value.h"

#include "java/error.h"

namespace java {

namespace {
[[noreturn]] void Mismatch(const Value& v, std::string_view wanted) {
  throw SignatureError("Java value is " + std::string(v.KindName()) + ", not " + std::string(wanted));
}

template <class T>
const T& As(const Value& v, std::string_view wanted) {
  if (const T* p = std::get_if<T>(&v.Raw())) return *p;
  Mismatch(v, wanted);
}
}  // namespace

bool Value::Bool() const {
  return As<bool>(*this, "bool");
}
std::int32_t Value::Int() const {
  return As<std::int32_t>(*this, "int");
}

std::int64_t Value::Long() const {
  // Widening only: an Int of 3 reads as 3 here, but Int() on a Long throws even if the number
  // would fit.
  if (const auto* i = std::get_if<std::int32_t>(&data_)) return *i;
  return As<std::int64_t>(*this, "long");
}

float Value::Float() const {
  return As<float>(*this, "float");
}

double Value::Double() const {
  // An Int is not accepted: it fails with "Java value is int, not double".
  if (const auto* f = std::get_if<float>(&data_)) return *f;
  return As<double>(*this, "double");
}

std::string Value::String() const {
  if (IsNull()) return {};
  return As<std::string>(*this, "String");
}

const std::vector<std::uint8_t>& Value::Bytes() const {
  return As<std::vector<std::uint8_t>>(*this, "byte[]");
}

const std::vector<std::string>& Value::Strings() const {
  return As<std::vector<std::string>>(*this, "String[]");
}

const java::Object& Value::AsObject() const {
  // Static because the accessor returns a reference, which must outlive the call.
  static const java::Object null;
  if (IsNull()) return null;
  return As<java::Object>(*this, "object");
}

std::string_view Value::KindName() const {
  // Must keep the order of the alternatives in Value::Data: an std::int32_t has index 2, giving
  // "int".
  static constexpr std::string_view names[] = {"null",   "bool",   "int",    "long",     "float",
                                               "double", "String", "byte[]", "String[]", "object"};
  return names[data_.index()];
}

}  // namespace java
