/*
 * Holds the process's single Java machine and gives each thread its JNIEnv. Get starts the machine
 * through Acquire on first use unless Adopt has supplied one; both record the attempt in the
 * shared State under its mutex, and a failed attempt is final. Env caches the JNIEnv per thread,
 * attaching the thread when needed, and AutoDetach undoes that attachment when the thread ends.
 */
#include "java/vm.h"

#include <chrono>
#include <mutex>

#include "java/error.h"
#include "java/jni_env.h"
#include "java/jni_internal.h"

namespace java {

namespace {
struct State {
  std::mutex mutex;
  VmOptions options;
  JavaVM* vm = nullptr;
  bool attempted = false;  // the machine is started or adopted once per process, successful or not
  std::string failure;
  double startSeconds = 0;
};

State& TheState() {
  static State* state = new State;  // outlives every static that still holds Java references at exit
  return *state;
}

thread_local JNIEnv* tEnv = nullptr;

// Detaches, when the thread ends, a thread that the bridge attached by itself.
struct AutoDetach {
  // Set only by Env when it attached the thread itself; null leaves the thread's attachment to
  // whoever made it.
  JavaVM* vm = nullptr;
  ~AutoDetach() {
    if (vm != nullptr) vm->DetachCurrentThread();
  }
};
thread_local AutoDetach tAutoDetach;

// The caller must hold state.mutex. It is not recursive, so nothing called from here may enter
// Vm::Get on the same thread.
JavaVM* Acquire(State& state) {
  if (state.vm != nullptr) return state.vm;
  if (!state.attempted) {
    // Set before starting, so that a failure is not retried: later calls skip this block and throw
    // the stored reason again.
    state.attempted = true;
    auto start = std::chrono::steady_clock::now();
    try {
      JavaVM* vm = detail::StartDesktopJvm(state.options);
      JNIEnv* env = nullptr;
      vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
      detail::Bootstrap(env);
      // Stored only after Bootstrap succeeds; if it throws, vm stays null and the machine counts
      // as unavailable.
      state.vm = vm;
    } catch (const UnavailableError& e) {
      state.failure = e.Reason();
    } catch (const std::exception& e) {
      state.failure = e.what();
    }
    state.startSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (state.vm == nullptr) throw UnavailableError(state.failure);
  return state.vm;
}
}  // namespace

void Vm::Configure(VmOptions options) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  // The options are read only when the machine starts, so a change after the attempt would have no
  // effect.
  if (state.attempted) throw Error("java::Vm::Configure: the Java machine is already in use");
  state.options = std::move(options);
}

std::vector<std::string> Vm::DefaultClassPath() {
  return detail::DesktopJar("zerun-java.jar");
}
std::vector<std::string> Vm::DefaultBootClassPath() {
  return detail::DesktopJar("zerun-android-desktop.jar");
}

bool Vm::Available() {
  try {
    // Blocks while the machine starts. Only UnavailableError becomes false; other exceptions pass
    // through.
    Get();
    return true;
  } catch (const UnavailableError&) {
    return false;
  }
}

std::string Vm::UnavailableReason() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  // Does not start the machine, so the text is empty until an attempt has failed.
  return state.failure;
}

void Vm::Require() {
  Get();
}

double Vm::StartSeconds() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return state.startSeconds;
}

void Vm::Adopt(JavaVM* vm) {
  if (vm == nullptr) throw Error("java::Vm::Adopt: no Java machine given");
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  // Adopting the same machine again does nothing. Any other machine is refused once an attempt was
  // made, even a failed one.
  if (state.vm == vm) return;
  if (state.attempted) throw Error("java::Vm::Adopt: another Java machine is already in use");
  state.attempted = true;
  JNIEnv* env = nullptr;
  // Unlike Env, this does not attach the thread: a detached caller gets an error, and the adoption
  // cannot be tried again.
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) {
    state.failure = "java::Vm::Adopt must be called on a thread attached to the machine";
    throw UnavailableError(state.failure);
  }
  detail::Bootstrap(env);
  state.vm = vm;
}

JavaVM* Vm::Get() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return Acquire(state);
}

JNIEnv* Env() {
  // The cached pointer spares the mutex and the GetEnv call on every use after the thread's first.
  if (tEnv != nullptr) return tEnv;
  JavaVM* vm = Vm::Get();
  JNIEnv* env = nullptr;
  jint got = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (got == JNI_EDETACHED) {
    env = detail::AttachCurrentThread(vm);
    // Only the JNI_EDETACHED case arms the automatic detach; a Java thread or one inside a
    // ThreadAttachment is not detached by it.
    tAutoDetach.vm = vm;
  } else if (got != JNI_OK) {
    throw UnavailableError("the Java machine does not speak JNI 1.6");
  }
  tEnv = env;
  return env;
}

namespace detail {
void ForgetThreadEnv() noexcept {
  // The next Env call on this thread asks the machine again and attaches anew if needed.
  tEnv = nullptr;
}

JNIEnv* AttachCurrentThread(JavaVM* vm) {
  JNIEnv* env = nullptr;
  // The NDK's jni.h declares the first parameter as JNIEnv**, the JDK's as void**.
#ifdef __ANDROID__
  jint got = vm->AttachCurrentThread(&env, nullptr);
#else
  jint got = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
#endif
  if (got != JNI_OK) throw UnavailableError("cannot attach this thread to the Java machine");
  return env;
}
}  // namespace detail

}  // namespace java
