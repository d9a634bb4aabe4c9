// platform::AndroidPlayer: the engine's Android player as the platform services reach it through Java.
#pragma once

#include <string_view>

#include "java/object.h"

namespace platform {

class AndroidPlayer {
 public:
  // The Java class of the engine's player, which holds the activity the game runs in.
  static constexpr std::string_view kClassName = "com.zerun.engine.EnginePlayer";

  // The static field currentActivity of the player class, read afresh on every call.
  static java::Object CurrentActivity();
  // `source` as an object of `className`: java.lang.Class.forName(className), then cast(source) on it.
  // Throws java::JavaError (java.lang.ClassCastException...) when it is not one.
  static java::Object CastToJavaObject(const java::Object& source, std::string_view className);
  // The current activity as an android.content.Context.
  static java::Object CurrentContext();
};

}  // namespace platform
