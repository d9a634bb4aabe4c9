/*
 * Configures crash reporting at boot and builds the device facts attached to reports. Calls go
 * through one shared agent, which starts as the do-nothing agent, so Init works where no service
 * exists. A platform's agent must be installed through SetAgent before Init, because the settings
 * go to whichever agent is current and are not repeated for a later one.
 */
#include "platform/bugly.h"

#include <fmt/format.h>

#include "config/build_settings.h"
#include "engine/platform/application.h"
#include "engine/platform/screen.h"
#include "engine/platform/system_info.h"

namespace {

// The local static is built on first use, so the slot is filled before anyone reads it, even
// during static initialisation.
std::unique_ptr<CrashReportingAgent>& SharedAgent() {
  static std::unique_ptr<CrashReportingAgent> agent = std::make_unique<NullCrashReportingAgent>();
  return agent;
}

}  // namespace

const std::string Bugly::BuglyAppID{build_settings::credentials::kZERUN_BUGLY_APP_ID};

// The options are set before Start. A throw from any step skips the rest: if Start throws, neither
// exception catching nor the extras provider is set up.
void Bugly::Init() {
  CrashReportingAgent& agent = Agent();
  agent.SetDebugMode(false);
  agent.SetDefaults(CrashReportingDefaults{});
  agent.SetAutoReportSeverity(CrashLogSeverity::Error);
  agent.SetQuitAfterReport(false);
  agent.SetLogCallback(nullptr);
  agent.Start(BuglyAppID);
  agent.CatchUnhandledExceptions();
  agent.SetExtrasProvider(&MyLogCallbackExtrasHandler);
}

CrashReportExtras Bugly::MyLogCallbackExtrasHandler() {
  using engine::SystemInfo;
  // The two log entries frame the gathering of facts, so the first without the second means that a
  // query in between threw.
  CrashReportingAgent& agent = Agent();
  agent.Write(CrashLogSeverity::Log, "extra handler");
  CrashReportExtras extras{
      {"ScreenSolution", fmt::format("{}x{}", engine::Screen::Width(), engine::Screen::Height())},
      {"deviceModel", SystemInfo::DeviceModel()},
      {"deviceName", SystemInfo::DeviceName()},
      {"deviceType", std::string(engine::DeviceTypeName(SystemInfo::GetDeviceType()))},
      {"deviceUId", SystemInfo::DeviceUniqueIdentifier()},
      {"gDId", std::to_string(SystemInfo::GraphicsDeviceID())},
      {"gDName", SystemInfo::GraphicsDeviceName()},
      {"gDVdr", SystemInfo::GraphicsDeviceVendor()},
      {"gDVer", SystemInfo::GraphicsDeviceVersion()},
      {"gDVdrID", std::to_string(SystemInfo::GraphicsDeviceVendorID())},
      {"graphicsMemorySize", std::to_string(SystemInfo::GraphicsMemorySize())},
      {"systemMemorySize", std::to_string(SystemInfo::SystemMemorySize())},
      {"engineVersion", engine::Application::EngineVersion()},
  };
  agent.Write(CrashLogSeverity::Info, "Package extra data");
  return extras;
}

CrashReportingAgent& Bugly::Agent() {
  return *SharedAgent();
}

std::unique_ptr<CrashReportingAgent> Bugly::SetAgent(std::unique_ptr<CrashReportingAgent> agent) {
  // Moving out leaves the slot null until the next statement refills it, which keeps Agent's
  // dereference valid. The caller owns the old agent, and references from Agent last just as long
  // as it does.
  std::unique_ptr<CrashReportingAgent> previous = std::move(SharedAgent());
  SharedAgent() = agent ? std::move(agent) : std::make_unique<NullCrashReportingAgent>();
  return previous;
}
