#include "platform/platform_lua.h"

#include <memory>

#include "lua/exports.h"
#include "platform/platform_interface.h"

// Lua reaches the device facts through the shared instance: Host.Plexa.PlatformInterface.Instance:Locale().
// Lua holds the instance it was handed, so one installed later does not pull it away under a caller.
void RegisterPlatformLua(lua::Exports& exports) {
  using Plexa::PlatformInterface;
  exports.Class<PlatformInterface>("Plexa.PlatformInterface")
      .StaticProperty("Instance", [] { return PlatformInterface::SharedInstance(); })
      .Static("createInstance",
              [] { return std::shared_ptr<PlatformInterface>(PlatformInterface::createInstance()); })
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
      .Method("IDFV", &PlatformInterface::IDFV)
      .Method("IDFA", &PlatformInterface::IDFA)
      .Method("ADID", &PlatformInterface::ADID)
      .Method("isDeviceSupportGooglePlay", &PlatformInterface::isDeviceSupportGooglePlay)
      .Method("isJailbroken", &PlatformInterface::isJailbroken)
      // Taken as non-const, since a const one could be made from a Lua table, which needs a copy.
      .Method("GenerateUUID", [](PlatformInterface& p) { return p.GenerateUUID(); })
      .Method("AdjustId", [](PlatformInterface& p) { return p.AdjustId(); })
      .Method("GoogleADID", [](PlatformInterface& p) { return p.GoogleADID(); });
}
