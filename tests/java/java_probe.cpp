// Uses the Java bridge once, in a process of its own, so tests can run it under another environment:
//   java_probe                   a static call; prints "java VERSION" or "unavailable: WHY"
//   java_probe no-host-classes   starts without the host's jar and implements a listener
#include <cstdio>
#include <cstring>
#include <exception>

#include "java/class.h"
#include "java/error.h"
#include "java/listener.h"
#include "java/vm.h"

extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}

int main(int argc, char** argv) {
  try {
    if (argc > 1 && std::strcmp(argv[1], "no-host-classes") == 0) {
      java::Vm::Configure({.javaHome = "", .classPath = {"/nonexistent.jar"}, .options = {}});
      java::Listener listener = java::Implement("java.lang.Runnable", [](java::Invocation&) {});
      std::printf("implemented\n");
      return 0;
    }
    std::string version =
        java::Class("java.lang.System").CallStatic<std::string>("getProperty", "java.version");
    std::printf("java %s\n", version.c_str());
    return 0;
  } catch (const java::UnavailableError& e) {
    std::printf("unavailable: %s\nreason: %s\navailable: %d\n", e.what(),
                java::Vm::UnavailableReason().c_str(), java::Vm::Available() ? 1 : 0);
    return 3;
  } catch (const std::exception& e) {
    std::printf("error: %s\n", e.what());
    return 1;
  }
}
