// OAID: the advertising identifier, from the OAID library's Java class DeviceIdentifier.
#pragma once

#include <optional>
#include <string>

#include "java/class.h"
#include "java/object.h"

// The class handle and the context are made by the first operation that needs them and kept for the
// process. Errors of the Java bridge reach the caller.
class OAID {
 public:
  static constexpr const char* kClassName = "com.zerun.oaid.DeviceIdentifier";

  // Runs Init, then answers the class handle.
  static const java::Class& DeviceIdentifier();
  // The first call only: the class handle, and the engine's current activity as an android.content.Context.
  static void Init();
  // register(context)
  static void Register();
  // getOAID(context): the identifier as the library answers it (empty before it is registered).
  static std::string GetOAID();
  // The static method `s` with the context as its only argument.
  static void CallVoid(const std::string& s);
  static std::string CallString(const std::string& s);

 private:
  static const java::Object& Context();

  static std::optional<java::Class> deviceIdentifier;
  static java::Object context;
};
