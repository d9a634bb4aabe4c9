// What the bridge's JNI sources share among themselves; not for the bridge's users.
#pragma once

#include <jni.h>

#include <filesystem>
#include <string>
#include <vector>

#include "java/vm.h"

namespace java::detail {

// Finds the classes and ids the bridge itself uses and registers the listener natives; on the thread
// that started or adopted the machine, so that the app's class loader is current.
void Bootstrap(JNIEnv* env);
// Forgets the calling thread's cached environment, before the thread detaches.
void ForgetThreadEnv() noexcept;
// Attaches the calling thread to `vm`; throws UnavailableError when the machine refuses.
JNIEnv* AttachCurrentThread(JavaVM* vm);

// The desktop machine: loads libjvm.so and creates it. Throws UnavailableError with the reason.
JavaVM* StartDesktopJvm(const VmOptions& options);
// The libjvm.so to load: `javaHome` when given, else `envJavaHome` when set and not empty, else the first
// of `jvmRoot`/default-java and the folders of `jvmRoot` in name order that holds one. Throws
// UnavailableError naming what was looked at.
std::filesystem::path FindLibJvm(const std::string& javaHome, const char* envJavaHome,
                                 const std::filesystem::path& jvmRoot);
// The host's jar named `name`: beside the running program, else in the build; empty when in neither.
std::vector<std::string> DesktopJar(const std::string& name);

}  // namespace java::detail
