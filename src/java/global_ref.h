// java::GlobalRef: a JNI global reference held by C++; deleted when dropped, moved freely, copied only
// on request.
#pragma once

#include "java/invoke.h"

namespace java {

class GlobalRef {
 public:
  GlobalRef() = default;  // null
  // Takes over a global reference already made (the bridge's own calls hand these out).
  static GlobalRef Adopt(detail::RefHandle handle) noexcept { return GlobalRef(handle); }

  GlobalRef(GlobalRef&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  GlobalRef& operator=(GlobalRef&& other) noexcept;
  GlobalRef(const GlobalRef&) = delete;
  GlobalRef& operator=(const GlobalRef&) = delete;
  ~GlobalRef() { Reset(); }

  // A second global reference to the same object.
  GlobalRef Copy() const;
  void Reset() noexcept;
  bool IsNull() const { return handle_ == nullptr; }
  // Whether both refer to the same Java object (two nulls are the same).
  bool SameAs(const GlobalRef& other) const;
  detail::RefHandle Handle() const { return handle_; }

 private:
  explicit GlobalRef(detail::RefHandle handle) noexcept : handle_(handle) {}
  detail::RefHandle handle_ = nullptr;
};

}  // namespace java
