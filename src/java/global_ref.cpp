/*
 * Keeps one owner per JNI global reference: a move empties its source, a copy makes a new
 * reference.
 */
#include "java/global_ref.h"

namespace java {

GlobalRef& GlobalRef::operator=(GlobalRef&& other) noexcept {
  if (this != &other) {
    Reset();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

GlobalRef GlobalRef::Copy() const {
  return GlobalRef(handle_ == nullptr ? nullptr : detail::NewGlobal(handle_));
}

void GlobalRef::Reset() noexcept {
  if (handle_ != nullptr) detail::DeleteGlobal(handle_);
  handle_ = nullptr;
}

bool GlobalRef::SameAs(const GlobalRef& other) const {
  // Settles two nulls, or one shared handle, without a JNI call; past the next line both are
  // non-null.
  if (handle_ == other.handle_) return true;
  if (handle_ == nullptr || other.handle_ == nullptr) return false;
  return detail::SameObject(handle_, other.handle_);
}

}  // namespace java
