/*
 * Answers the device questions with fixed base values and manages the one shared instance behind
 * them. Instance() fills an empty slot through createInstance(), which picks the class from
 * ChosenPlatform(), while SetInstance() swaps the slot's content. On Android the factory has to be
 * stored before the first Instance() call, because a base object made without it stays in the slot
 * until SetInstance() replaces it.
 */
#include "platform/platform_interface.h"

#include <openssl/rand.h>

#include <array>
#include <atomic>
#include <stdexcept>

#include "engine/platform/system_info.h"
#include "platform/host_platform.h"
#include "platform/platform_interface_desktop.h"

namespace Plexa {

namespace {

// The slot is a static inside the function, so it exists from the first call on, even when that
// call comes from another file's static initialisation.
std::unique_ptr<PlatformInterface>& Shared() {
  static std::unique_ptr<PlatformInterface> instance;
  return instance;
}

std::atomic<PlatformInterface::Factory> androidFactory{nullptr};

}  // namespace

PlatformInterface& PlatformInterface::Instance() {
  std::unique_ptr<PlatformInterface>& instance = Shared();
  if (!instance) instance = createInstance();
  return *instance;
}

std::unique_ptr<PlatformInterface> PlatformInterface::createInstance() {
  if (ChosenPlatform() == HostPlatform::Android) {
    // The pointer is loaded once, so the one tested is also the one called.
    if (Factory make = androidFactory.load()) return make();
    return std::make_unique<PlatformInterface>();
  }
  return std::make_unique<PlatformInterfaceDesktop>();
}

void PlatformInterface::SetAndroidFactory(Factory factory) {
  androidFactory.store(factory);
}

std::unique_ptr<PlatformInterface> PlatformInterface::SetInstance(
    std::unique_ptr<PlatformInterface> instance) {
  // Moving out leaves the slot null and gives the caller ownership. References obtained earlier
  // from Instance() last only as long as the returned pointer is kept.
  std::unique_ptr<PlatformInterface> previous = std::move(Shared());
  Shared() = std::move(instance);
  return previous;
}

std::string PlatformInterface::IMEI() {
  return {};
}

std::string PlatformInterface::AndroidID() {
  return engine::SystemInfo::DeviceUniqueIdentifier();
}

std::int64_t PlatformInterface::CpuTime() {
  return 0;
}

std::string PlatformInterface::Name() {
  return "Pexmoro";
}

std::string PlatformInterface::Locale() {
  return "zh_CN";
}

std::string PlatformInterface::OSVersion() {
  return "1.0";
}

std::string PlatformInterface::DeviceModel() {
  return "Generic Device";
}

std::string PlatformInterface::Language() {
  return "US";
}

std::string PlatformInterface::Country() {
  return "CN";
}

std::string PlatformInterface::MCC() {
  return {};
}

std::string PlatformInterface::MNC() {
  return {};
}

std::string PlatformInterface::MacAddress() {
  return {};
}

std::string PlatformInterface::IDFV() {
  return {};
}

std::string PlatformInterface::IDFA() {
  return {};
}

std::string PlatformInterface::ADID() {
  return {};
}

bool PlatformInterface::isDeviceSupportGooglePlay() {
  return false;
}

std::int32_t PlatformInterface::isJailbroken() {
  return 0;
}

std::string PlatformInterface::GenerateUUID() const {
  std::array<unsigned char, 16> bytes{};
  // RAND_bytes reports success with 1 alone. Throwing otherwise keeps the zero-filled array from
  // being handed out as an identifier.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
    throw std::runtime_error("GenerateUUID: the system's random source failed");
  // A random (version 4, RFC 4122 variant) identifier.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
  // Keeps the low six bits and sets the top two to 10: 0xff becomes 0xbf, so this group starts
  // with 8, 9, a or b.
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens go before bytes 4, 6, 8 and 10. The 32 digits and 4 hyphens make up the 36
    // characters reserved above.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0f];
  }
  return text;
}

}  // namespace Plexa
