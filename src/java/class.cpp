/*
 * Looks a class up by name and wraps its java.lang.Class object in a global reference of its own.
 */
#include "java/class.h"

namespace java {

Class::Class(std::string_view name) : data_(detail::FindClass(name)) {}

Object Class::AsObject() const {
  return Object(GlobalRef::Adopt(detail::NewGlobal(detail::ClassHandle(*data_))));
}

}  // namespace java
