// Plexa::PlatformInterface: device facts behind one shared instance (identifiers, locale, language).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Plexa {

// The base class answers fixed values, the device identifier being the engine's. A platform's subclass
// overrides what its system can tell; createInstance() picks the one for this build.
class PlatformInterface {
 public:
  PlatformInterface() = default;
  virtual ~PlatformInterface() = default;
  PlatformInterface(const PlatformInterface&) = delete;
  PlatformInterface& operator=(const PlatformInterface&) = delete;

  // The shared instance: made by createInstance() on first use, unless one was installed.
  static PlatformInterface& Instance();
  // The subclass of the chosen platform (host_platform.h): PlatformInterfaceDesktop for the desktop's,
  // for Android's the subclass its library installs with SetAndroidFactory (the base class until then).
  static std::unique_ptr<PlatformInterface> createInstance();
  using Factory = std::unique_ptr<PlatformInterface> (*)();
  // The Android platform's library sits above this one and hands its subclass over here.
  static void SetAndroidFactory(Factory factory);
  // Installs `instance` as the shared one (null: createInstance() again on next use) and hands back
  // the one it replaces, so a test can put it back.
  static std::unique_ptr<PlatformInterface> SetInstance(std::unique_ptr<PlatformInterface> instance);

  virtual std::string IMEI();
  virtual std::string AndroidID();
  virtual std::int64_t CpuTime();
  virtual std::string Name();
  // Language, underscore, country: "zh_CN".
  virtual std::string Locale();
  virtual std::string OSVersion();
  virtual std::string DeviceModel();
  // The two-letter language code of the locale.
  virtual std::string Language();
  // The two-letter country code of the locale.
  virtual std::string Country();
  virtual std::string MCC();
  virtual std::string MNC();
  virtual std::string MacAddress();
  virtual std::string IDFV();
  virtual std::string IDFA();
  virtual std::string ADID();
  virtual bool isDeviceSupportGooglePlay();
  virtual std::int32_t isJailbroken();

  // A new random identifier on every call: 36 characters, 8-4-4-4-12 lower-case hex digits.
  std::string GenerateUUID() const;
  std::string AdjustId() const { return {}; }
  std::string GoogleADID() const { return _googleAdid; }

 private:
  std::string _googleAdid;  // nothing sets it
};

}  // namespace Plexa
