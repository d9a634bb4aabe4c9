// A crash-reporting agent for tests: records every call in order and can be told to refuse one.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/crash_reporting_agent.h"

namespace platform_test {

class RecordingCrashAgent final : public CrashReportingAgent {
 public:
  // Calls as "Operation(arguments)", in the order they came.
  std::vector<std::string> calls;
  // The agent's own log lines as "severity:text".
  std::vector<std::string> written;
  // The operation that throws, by name ("Start"); empty: none does.
  std::string failOn;
  ExtrasProvider extras;

  void SetDebugMode(bool enabled) override { Record("SetDebugMode", enabled ? "true" : "false"); }
  void SetDefaults(const CrashReportingDefaults& d) override {
    Record("SetDefaults", d.channel.value_or("-") + "," + d.version.value_or("-") + "," +
                              d.user.value_or("-") + "," + std::to_string(d.startDelaySeconds));
  }
  void SetAutoReportSeverity(CrashLogSeverity lowest) override {
    Record("SetAutoReportSeverity", std::to_string(static_cast<int>(lowest)));
  }
  void SetQuitAfterReport(bool quit) override { Record("SetQuitAfterReport", quit ? "true" : "false"); }
  void SetLogCallback(LogCallback callback) override { Record("SetLogCallback", callback ? "set" : "none"); }
  void Start(std::string_view appId) override { Record("Start", std::string(appId)); }
  void CatchUnhandledExceptions() override { Record("CatchUnhandledExceptions", ""); }
  void SetExtrasProvider(ExtrasProvider provider) override {
    Record("SetExtrasProvider", provider ? "set" : "none");
    extras = std::move(provider);
  }
  void Write(CrashLogSeverity severity, std::string_view message) override {
    written.push_back(std::to_string(static_cast<int>(severity)) + ":" + std::string(message));
  }

 private:
  void Record(const std::string& operation, const std::string& arguments) {
    if (operation == failOn) throw std::runtime_error("crash reporting refused " + operation);
    calls.push_back(operation + "(" + arguments + ")");
  }
};

}  // namespace platform_test
