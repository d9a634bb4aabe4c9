// Raw JNI beside the bridge: the calling thread's JNIEnv, local references, Java exceptions and text, for
// the bridge's own JNI code and for code that must speak JNI itself. Only where jni.h exists.
#pragma once

#include <jni.h>

#include <string>
#include <string_view>
#include <utility>

#include "java/global_ref.h"

namespace java {

// The calling thread's environment: starts the machine if need be and attaches the thread when it is
// not attached (detaching it when the thread ends). Throws UnavailableError.
JNIEnv* Env();

inline jobject Raw(detail::RefHandle handle) {
  return reinterpret_cast<jobject>(handle);
}
inline jobject Raw(const GlobalRef& ref) {
  return Raw(ref.Handle());
}
inline detail::RefHandle Handle(jobject object) {
  return reinterpret_cast<detail::RefHandle>(object);
}
// A new global reference to `object` (which may be a local one).
GlobalRef MakeGlobal(JNIEnv* env, jobject object);

// A JNI local reference of the thread that made it, deleted when dropped.
template <class T = jobject>
class LocalRef {
 public:
  LocalRef() = default;
  LocalRef(JNIEnv* env, T object) noexcept : env_(env), object_(object) {}
  LocalRef(LocalRef&& other) noexcept : env_(other.env_), object_(std::exchange(other.object_, nullptr)) {}
  LocalRef& operator=(LocalRef&& other) noexcept {
    if (this != &other) {
      Reset();
      env_ = other.env_;
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  LocalRef(const LocalRef&) = delete;
  LocalRef& operator=(const LocalRef&) = delete;
  ~LocalRef() { Reset(); }

  T Get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  T Release() { return std::exchange(object_, nullptr); }
  void Reset() noexcept {
    if (object_ != nullptr) env_->DeleteLocalRef(object_);
    object_ = nullptr;
  }

 private:
  JNIEnv* env_ = nullptr;
  T object_ = nullptr;
};

// When a Java exception is pending: clears it and throws JavaError naming `operation`.
void ThrowIfPending(JNIEnv* env, std::string_view operation);
// The pending exception's class name and message, cleared; a pair of empty texts when none is pending.
std::pair<std::string, std::string> TakePending(JNIEnv* env);

// Text across the boundary in standard UTF-8 on the C++ side (JNI's own "UTF" is a variant of it that
// differs for NUL and characters outside the BMP). Invalid UTF-8 becomes U+FFFD. A null string is "".
LocalRef<jstring> NewJavaString(JNIEnv* env, std::string_view text);
std::string ToString(JNIEnv* env, jstring text);

}  // namespace java
