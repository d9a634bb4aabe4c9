// Readable names of C++ types, for error messages and logs.
#pragma once

#include <string>
#include <typeinfo>

namespace engine {

// The demangled name ("engine::Transform"); the compiler's own name when it can't be demangled.
std::string TypeName(const std::type_info& type);

template <class T>
std::string TypeName() {
  return TypeName(typeid(T));
}

}  // namespace engine
