// Plain facts about the device the engine runs on, detected once and overridable for tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class StoredSettings;

enum class DeviceType { Unknown, Handheld, Console, Desktop };
std::string_view DeviceTypeName(DeviceType type);

// Compressed texture formats the host asks about.
enum class TextureFormat { Astc4x4, Astc5x5, Astc6x6, Astc8x8, Astc10x10, Astc12x12 };

struct SystemFacts {
  std::string deviceModel;
  std::string deviceName;
  DeviceType deviceType = DeviceType::Unknown;
  // Empty: SystemInfo::DeviceUniqueIdentifier derives one.
  std::string deviceUniqueIdentifier;
  std::string operatingSystem;
  std::string processorType;
  int processorCount = 0;
  int processorFrequency = 0;  // MHz; 0 when unknown
  int systemMemorySize = 0;    // MB
  std::string graphicsDeviceName;
  std::string graphicsDeviceVendor;
  std::string graphicsDeviceVersion;
  std::string graphicsDeviceType;  // the graphics interface in use
  int graphicsDeviceID = 0;
  int graphicsDeviceVendorID = 0;
  int graphicsMemorySize = 0;  // MB
  int maxTextureSize = 0;
  float batteryLevel = -1;  // 0 to 1; -1 when the device reports none
  std::vector<TextureFormat> supportedTextureFormats;
};

class SystemInfo {
 public:
  // What this machine reports: processor, memory and battery from the system; the graphics facts are
  // those of the headless null device (no compressed texture formats).
  static SystemFacts Detect();
  // The level (0 to 1) of the first battery, in name order, of a power supply folder laid out as Linux
  // lays out /sys/class/power_supply; -1 when it lists none that is present.
  static float ReadBatteryLevel(const std::filesystem::path& powerSupplyFolder);
  // The facts in use: detected on first use unless set.
  static const SystemFacts& Facts();
  static void SetFacts(SystemFacts facts);
  static void ResetFacts();

  static std::string DeviceModel() { return Facts().deviceModel; }
  static std::string DeviceName() { return Facts().deviceName; }
  static DeviceType GetDeviceType() { return Facts().deviceType; }
  static std::string OperatingSystem() { return Facts().operatingSystem; }
  static std::string ProcessorType() { return Facts().processorType; }
  static int ProcessorCount() { return Facts().processorCount; }
  static int ProcessorFrequency() { return Facts().processorFrequency; }
  static int SystemMemorySize() { return Facts().systemMemorySize; }
  static std::string GraphicsDeviceName() { return Facts().graphicsDeviceName; }
  static std::string GraphicsDeviceVendor() { return Facts().graphicsDeviceVendor; }
  static std::string GraphicsDeviceVersion() { return Facts().graphicsDeviceVersion; }
  static std::string GraphicsDeviceType() { return Facts().graphicsDeviceType; }
  static int GraphicsDeviceID() { return Facts().graphicsDeviceID; }
  static int GraphicsDeviceVendorID() { return Facts().graphicsDeviceVendorID; }
  static int GraphicsMemorySize() { return Facts().graphicsMemorySize; }
  static int MaxTextureSize() { return Facts().maxTextureSize; }
  static float BatteryLevel() { return Facts().batteryLevel; }
  static bool SupportsTextureFormat(TextureFormat format);

  // Stable for this machine and application: the set fact when there is one, else derived from
  // the machine's id, else generated once and kept in the stored settings. 32 lower-case hex digits.
  static std::string DeviceUniqueIdentifier();
  // The derivation itself, from the machine id file (absent or malformed: the kept one).
  // The machine id is never passed on as it is: it identifies the machine to everything on it.
  static std::string ResolveDeviceIdentifier(const std::filesystem::path& machineIdFile,
                                             std::string_view appIdentifier, StoredSettings& settings);
};

}  // namespace engine
