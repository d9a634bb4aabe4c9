/*
 * Reads the running activity from a static field of the Java player class and converts Java
 * objects by way of java.lang.Class. Nothing is cached, so CurrentContext casts whatever activity
 * the player holds at that moment.
 */
#include "platform/android/android_player.h"

#include <string>

#include "java/class.h"

namespace platform {

java::Object AndroidPlayer::CurrentActivity() {
  return java::Class(kClassName)
      .GetStatic<java::Object>("currentActivity", java::Signature{"Landroid/app/Activity;"});
}

java::Object AndroidPlayer::CastToJavaObject(const java::Object& source, std::string_view className) {
  java::Object target =
      java::Class("java.lang.Class")
          .CallStatic<java::Object>("forName", java::Signature{"(Ljava/lang/String;)Ljava/lang/Class;"},
                                    std::string(className));
  // The cast is checked by Java at run time, so a wrong type fails here and not in a later call.
  return target.Call<java::Object>("cast", source);
}

java::Object AndroidPlayer::CurrentContext() {
  return CastToJavaObject(CurrentActivity(), "android.content.Context");
}

}  // namespace platform
