// platform::JavaCrashReportingAgent: the crash-reporting agent of the Android platform, over the crash
// reporting SDK's Java service.
#pragma once

#include "java/listener.h"
#include "java/object.h"
#include "platform/crash_reporting_agent.h"

namespace platform {

// Every operation is one call of the service; a Java exception is thrown as java::JavaError. The service
// asks for a report's extras on its own thread, at the moment of the report, and the provider answers
// there: it must not call Lua.
class JavaCrashReportingAgent final : public CrashReportingAgent {
 public:
  // Finds the service; throws java::Error when it can't.
  JavaCrashReportingAgent();

  void SetDebugMode(bool enabled) override;
  void SetDefaults(const CrashReportingDefaults& defaults) override;
  void SetAutoReportSeverity(CrashLogSeverity lowest) override;
  void SetQuitAfterReport(bool quit) override;
  void SetLogCallback(LogCallback callback) override;
  void Start(std::string_view appId) override;
  void CatchUnhandledExceptions() override;
  void SetExtrasProvider(ExtrasProvider provider) override;
  void Write(CrashLogSeverity severity, std::string_view message) override;

 private:
  java::Object service_;
  LogCallback logCallback_;
  java::Listener extras_;
};

}  // namespace platform
