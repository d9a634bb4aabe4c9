/*
 * Publishes the device facts, the clipboard and the crash reporting agent to Lua. The device
 * methods are bound to virtual members or small lambdas, so a script calling them on the shared
 * instance gets the overrides of the platform's subclass. The clipboard and agent entries hold no
 * state of their own: each agent call fetches Bugly::Agent() anew and therefore reaches the agent
 * in use at that moment. Severity numbers pass through one range check before they become enum
 * values.
 */
#include "platform/platform_lua.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "lua/exports.h"
#include "platform/bugly.h"
#include "platform/copy_to_clipboard.h"
#include "platform/host_platform.h"
#include "platform/platform_interface.h"

using Plexa::PlatformInterface;

namespace {

// Turns a script's number into the enum and throws std::invalid_argument outside the range. The
// operation name goes into the message, so Write with 7 reports "CrashReportingAgent.Write:
// severity 7 is none of 0 (log) to 6 (exception)".
CrashLogSeverity Severity(const char* operation, int value) {
  // Both ends are inclusive. The test relies on Log staying the lowest and Exception the highest
  // enumerator, with no gaps between them; a value added outside that span would be rejected here.
  if (value < static_cast<int>(CrashLogSeverity::Log) ||
      value > static_cast<int>(CrashLogSeverity::Exception)) {
    throw std::invalid_argument(std::string("CrashReportingAgent.") + operation + ": severity " +
                                std::to_string(value) + " is none of 0 (log) to 6 (exception)");
  }
  return static_cast<CrashLogSeverity>(value);
}

}  // namespace

void RegisterPlatformLua(lua::Exports& exports) {
  exports
      .Class<PlatformInterface>("Plexa.PlatformInterface")
      // The shared instance lives for the process; Lua only borrows it.
      .StaticProperty("Instance",
                      [] {
                        // The aliasing constructor pairs an empty owner with the raw pointer, so
                        // dropping the last copy deletes nothing. An ordinary shared_ptr would
                        // delete an object that the slot's unique_ptr owns. The pointer is fetched
                        // at each read of Instance; a script must not keep it beyond the life of
                        // an instance that SetInstance() has replaced. createInstance differs: its
                        // result is owned by the shared_ptr it returns.
                        return std::shared_ptr<PlatformInterface>(std::shared_ptr<void>(),
                                                                  &PlatformInterface::Instance());
                      })
      .Static("createInstance",
              [] { return std::shared_ptr<PlatformInterface>(PlatformInterface::createInstance()); })
      // Which platform's services this process uses: "desktop" or "android".
      .StaticProperty("HostPlatform",
                      [] { return std::string(Plexa::HostPlatformName(Plexa::ChosenPlatform())); })
      .Method("IMEI", &PlatformInterface::IMEI)
      .Method("AndroidID", &PlatformInterface::AndroidID)
      .Method("CpuTime", &PlatformInterface::CpuTime)
      .Method("Name", &PlatformInterface::Name)
      .Method("Locale", &PlatformInterface::Locale)
      .Method("OSVersion", &PlatformInterface::OSVersion)
      .Method("DeviceModel", &PlatformInterface::DeviceModel)
      .Method("Language", &PlatformInterface::Language)
      .Method("Country", &PlatformInterface::Country)
      .Method("MCC", &PlatformInterface::MCC)
      .Method("MNC", &PlatformInterface::MNC)
      .Method("MacAddress", &PlatformInterface::MacAddress)
      // Taken by non-const reference: a const one would let Lua pass a table for a copy, and the
      // instance is not copyable.
      .Method("GenerateUUID", [](PlatformInterface& p) { return p.GenerateUUID(); })
      .Method("AdjustId", [](PlatformInterface& p) { return p.AdjustId(); })
      .Method("GoogleADID", [](PlatformInterface& p) { return p.GoogleADID(); })
      .Method("IDFV", &PlatformInterface::IDFV)
      .Method("IDFA", &PlatformInterface::IDFA)
      .Method("ADID", &PlatformInterface::ADID)
      .Method("isDeviceSupportGooglePlay", &PlatformInterface::isDeviceSupportGooglePlay)
      .Method("isJailbroken", &PlatformInterface::isJailbroken);

  // A lambda with the exact signature stands between Lua and CopyToClipboard::Copy, and passes
  // nothing back to the script.
  exports.StaticClass("CopyToClipboard").Static("Copy", [](const std::string& str) {
    CopyToClipboard::Copy(str);
  });

  // The agent's own operations, on the agent in use; severities are the numbers of CrashLogSeverity,
  // lowest (Log, 0) first.
  exports.StaticClass("CrashReportingAgent")
      .Static("SetDebugMode", [](bool enabled) { Bugly::Agent().SetDebugMode(enabled); })
      .Static(
          "SetAutoReportSeverity",
          [](int lowest) { Bugly::Agent().SetAutoReportSeverity(Severity("SetAutoReportSeverity", lowest)); })
      .Static("SetQuitAfterReport", [](bool quit) { Bugly::Agent().SetQuitAfterReport(quit); })
      .Static("Start", [](const std::string& appId) { Bugly::Agent().Start(appId); })
      .Static("CatchUnhandledExceptions", [] { Bugly::Agent().CatchUnhandledExceptions(); })
      .Static("Write", [](int severity, const std::string& message) {
        // Severity() runs while the arguments are evaluated, so a number out of range throws
        // before Write is entered and the message is not written.
        Bugly::Agent().Write(Severity("Write", severity), message);
      });
}
