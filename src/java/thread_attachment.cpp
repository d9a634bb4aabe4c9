#include "java/thread_attachment.h"

#include "java/error.h"
#include "java/jni_env.h"
#include "java/jni_internal.h"

namespace java {

ThreadAttachment::ThreadAttachment() {
  JavaVM* vm = Vm::Get();
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_EDETACHED) return;
#ifdef __ANDROID__
  jint got = vm->AttachCurrentThread(&env, nullptr);
#else
  jint got = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
#endif
  if (got != JNI_OK) throw UnavailableError("cannot attach this thread to the Java machine");
  attached_ = true;
}

ThreadAttachment::~ThreadAttachment() {
  if (!attached_) return;
  detail::ForgetThreadEnv();
  Vm::Get()->DetachCurrentThread();
}

}  // namespace java
