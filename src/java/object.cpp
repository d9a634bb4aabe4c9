/*
 * Moves and copies Java object references together with their cached class pointer, and finds that
 * class on first use. Calls and field accesses go through Data, which rejects a null object before
 * anything reaches Java.
 */
#include "java/object.h"

#include "java/class.h"
#include "java/error.h"

namespace java {

Object& Object::operator=(Object&& other) noexcept {
  if (this != &other) {
    ref_ = std::move(other.ref_);
    class_ = other.class_.load();
  }
  return *this;
}

Object Object::Copy() const {
  Object copy(ref_.Copy());
  copy.class_ = class_.load();
  return copy;
}

Class Object::GetClass() const {
  // Called for its null check; the class itself comes from ClassOf as a shared handle.
  Data("getClass");
  return Class(detail::ClassOf(ref_.Handle()));
}

detail::ClassData& Object::Data(std::string_view member) const {
  if (ref_.IsNull()) throw Error("Java call " + std::string(member) + " on a null object");
  detail::ClassData* data = class_.load(std::memory_order_acquire);
  if (data == nullptr) {
    // Class data is kept for the process, so the pointer outlives the shared handle.
    data = detail::ClassOf(ref_.Handle()).get();
    class_.store(data, std::memory_order_release);
  }
  return *data;
}

}  // namespace java
