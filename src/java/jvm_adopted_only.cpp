// Where the host never starts a machine of its own (Android): the app's is adopted instead.
#include "java/error.h"
#include "java/jni_internal.h"

namespace java::detail {

JavaVM* StartDesktopJvm(const VmOptions&) {
  throw UnavailableError("no Java machine was adopted: call java::Vm::Adopt from JNI_OnLoad");
}

std::filesystem::path FindLibJvm(const std::string&, const char*, const std::filesystem::path&) {
  return {};
}

std::vector<std::string> DesktopClassPath() {
  return {};
}

}  // namespace java::detail
