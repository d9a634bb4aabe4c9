/*
 * Passes crash-reporting settings and log messages to a Java service object that the constructor
 * fetches and service_ keeps. Most methods are one call in that direction. SetExtrasProvider also
 * opens the way back: it wraps the provider in a Java listener, which extras_ holds for as long as
 * the service has its proxy.
 */
#include "platform/android/java_crash_reporting_agent.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/platform/system_info.h"
#include "java/class.h"

namespace platform {

// The service is fetched in the initializer list, so a failure throws before an agent exists.
JavaCrashReportingAgent::JavaCrashReportingAgent()
    : service_(java::Class("com.zerun.sdk.Sdks")
                   .CallStatic<java::Object>("crashReportService",
                                             java::Signature{"()Lcom/zerun/sdk/CrashReportService;"})) {}

void JavaCrashReportingAgent::SetDebugMode(bool enabled) {
  service_.Call("setDebugMode", enabled);
}

// The delay goes over in whole milliseconds, rounded to the nearest: 1.5 seconds becomes 1500. An
// unset text and an empty one look the same to the service.
void JavaCrashReportingAgent::SetDefaults(const CrashReportingDefaults& defaults) {
  // The service takes empty texts for the values it is to leave unset.
  const auto delay = static_cast<std::int64_t>(std::llround(defaults.startDelaySeconds * 1000));
  service_.Call("configureDefault", defaults.channel.value_or(""), defaults.version.value_or(""),
                defaults.user.value_or(""), delay);
}

void JavaCrashReportingAgent::SetAutoReportSeverity(CrashLogSeverity lowest) {
  // The severity crosses as the enum's number, so renumbering CrashLogSeverity would change what
  // the service is told.
  service_.Call("setAutoReportLevel", static_cast<std::int32_t>(lowest));
}

void JavaCrashReportingAgent::SetQuitAfterReport(bool quit) {
  service_.Call("setExitAfterReport", quit);
}

// Only whether a callback is present goes to Java; the function itself stays in logCallback_. An
// empty callback switches the service's side off.
void JavaCrashReportingAgent::SetLogCallback(LogCallback callback) {
  logCallback_ = std::move(callback);
  service_.Call("setLogCallbackEnabled", static_cast<bool>(logCallback_));
}

void JavaCrashReportingAgent::Start(std::string_view appId) {
  service_.Call("init", appId);
}

void JavaCrashReportingAgent::CatchUnhandledExceptions() {
  service_.Call("enableExceptionHandler");
}

void JavaCrashReportingAgent::SetExtrasProvider(ExtrasProvider provider) {
  // Written out because the argument is a proxy or a null, and a null carries no type to find the
  // method by.
  const java::Signature set{"(Lcom/zerun/sdk/CrashReportService$ExtrasHandler;)V"};
  if (!provider) {
    // The service lets go of the handler first; only then is the listener behind it dropped.
    service_.Call("setExtrasHandler", set, nullptr);
    extras_ = java::Listener();
    return;
  }
  // The device identifier is resolved now, on the main thread: resolving it may read and write the
  // stored settings, which the report's thread must not.
  engine::SystemInfo::DeviceUniqueIdentifier();
  java::Listener extras = java::Implement("com.zerun.sdk.CrashReportService$ExtrasHandler",
                                          [provider = std::move(provider)](java::Invocation& call) {
                                            std::vector<std::string> pairs;
                                            // The pairs are flattened into one list, each key
                                            // followed by its value: a=1 and b=2 become "a", "1",
                                            // "b", "2". The listener on the Java side relies on
                                            // this alternation.
                                            for (auto& [key, value] : provider()) {
                                              pairs.push_back(std::move(key));
                                              pairs.push_back(std::move(value));
                                            }
                                            call.Return(java::Value(std::move(pairs)));
                                          });
  // The new proxy is installed before extras_ is replaced, so the old listener lives until the
  // service has switched. If the call throws, extras_ still holds the old one.
  service_.Call("setExtrasHandler", set, extras.Proxy());
  extras_ = std::move(extras);
}

void JavaCrashReportingAgent::Write(CrashLogSeverity severity, std::string_view message) {
  service_.Call("log", static_cast<std::int32_t>(severity), message);
}

}  // namespace platform
