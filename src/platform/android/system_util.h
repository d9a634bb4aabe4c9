// Zerun::Common::SystemUtil: a short system message, a jump to another app or page, and the app's
// memory use, through com.zerun.ZerunAndroidSystemUtil.
#pragma once

#include <cstdint>
#include <string>

namespace Zerun::Common {

// Each operation makes a new handle of the Java class and calls one static method on it.
class SystemUtil {
 public:
  static constexpr const char* kClassName = "com.zerun.ZerunAndroidSystemUtil";

  static void Toast(const std::string& text);
  // Jumps to the target the text names.
  static void IntentJump(const std::string& text);
  // Bytes the application uses.
  static std::int64_t GetMemoryUsed();
};

}  // namespace Zerun::Common
