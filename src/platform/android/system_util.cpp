/*
 * Passes each call straight to a static method of one Java class, converting just the argument or
 * the result; no state is kept.
 */
#include "platform/android/system_util.h"

#include "java/class.h"

namespace Zerun::Common {

void SystemUtil::Toast(const std::string& text) {
  java::Class(kClassName).CallStatic("Toast", text);
}

void SystemUtil::IntentJump(const std::string& text) {
  java::Class(kClassName).CallStatic("IntentJump", text);
}

std::int64_t SystemUtil::GetMemoryUsed() {
  return java::Class(kClassName).CallStatic<std::int64_t>("getMemoryUsed");
}

}  // namespace Zerun::Common
