/*
 * Attaches the current thread only if it is detached, and undoes only its own attachment.
 */
#include "java/thread_attachment.h"

#include "java/error.h"
#include "java/jni_env.h"
#include "java/jni_internal.h"

namespace java {

ThreadAttachment::ThreadAttachment() {
  JavaVM* vm = Vm::Get();
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_EDETACHED) return;
  detail::AttachCurrentThread(vm);
  attached_ = true;
}

ThreadAttachment::~ThreadAttachment() {
  if (!attached_) return;
  // The cached JNIEnv is invalid once the thread detaches, so it goes first.
  detail::ForgetThreadEnv();
  Vm::Get()->DetachCurrentThread();
}

}  // namespace java
