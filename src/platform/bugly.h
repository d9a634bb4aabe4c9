// Bugly: starts crash reporting at boot and supplies the device facts sent with every report.
#pragma once

#include <memory>
#include <string>

#include "platform/crash_reporting_agent.h"

class Bugly {
 public:
  // The crash-reporting application id, a credential of the build (empty when the builder has none).
  static const std::string BuglyAppID;

  // Configures and starts the agent. Errors of the agent propagate: the boot view logs them and goes on
  // without crash reporting.
  static void Init();

  // The extra facts of one report, built afresh on every call.
  static CrashReportExtras MyLogCallbackExtrasHandler();

  // The agent in use: the null agent until a platform or a test installs another.
  static CrashReportingAgent& Agent();
  // Installs `agent` (null: the null agent) and hands back the one it replaces.
  static std::unique_ptr<CrashReportingAgent> SetAgent(std::unique_ptr<CrashReportingAgent> agent);
};
