// java::Vm: the one Java virtual machine of the process. On a desktop the bridge starts it on first use
// (a JDK found through JAVA_HOME or the default JDK folders, loaded at run time, so a host without one
// still runs); on Android the app hands its own over with Adopt.
#pragma once

#include <string>
#include <vector>

#if ZERUN_JAVA_HAS_JNI
#include <jni.h>
#endif

namespace java {

struct VmOptions {
  // The JDK or JRE folder (holding lib/server/libjvm.so). Empty: JAVA_HOME when it is set, otherwise
  // the first of /usr/lib/jvm/default-java and the folders of /usr/lib/jvm that holds one.
  std::string javaHome;
  // Jars and folders of classes. Empty: the host's jar (DefaultClassPath).
  std::vector<std::string> classPath;
  // Appended to the boot class path. Empty: the desktop's stand-ins of the Android framework
  // (DefaultBootClassPath), boot classes as the framework's are on a phone.
  std::vector<std::string> bootClassPath;
  // Further options of the machine, e.g. "-Xcheck:jni".
  std::vector<std::string> options;
};

class Vm {
 public:
  // Sets how the desktop machine is started. Only before the bridge is first used; throws java::Error
  // afterwards.
  static void Configure(VmOptions options);
  // The host's jars, "zerun-java.jar" and "zerun-android-desktop.jar", beside the running program when
  // they are there, else the build's; empty when neither has them.
  static std::vector<std::string> DefaultClassPath();
  static std::vector<std::string> DefaultBootClassPath();

  // Starts the machine if need be. False when Java is unavailable; UnavailableReason says why.
  static bool Available();
  static std::string UnavailableReason();
  // Starts the machine if need be; throws UnavailableError when Java is unavailable.
  static void Require();
  // How long starting the machine took, in seconds; 0 before it started and for an adopted one.
  static double StartSeconds();

#if ZERUN_JAVA_HAS_JNI
  // Android: takes the app's machine. Call it from JNI_OnLoad, where the app's class loader is the
  // current one, so the host's classes are found from every thread later.
  static void Adopt(JavaVM* vm);
  // The machine, started if need be; throws UnavailableError.
  static JavaVM* Get();
#endif
};

}  // namespace java
