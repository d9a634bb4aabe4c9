/*
 * Collects facts about the device from system calls and, on Linux, from files under /proc, /sys
 * and /etc, and works out a per-application device identifier. Facts() runs Detect() once and
 * keeps the result in a process-wide state, which SetFacts() replaces and ResetFacts() empties.
 * DeviceUniqueIdentifier() prefers an identifier set in those facts, then a cached one, and
 * otherwise resolves it from the machine id or the stored settings. Sources that cannot be read
 * leave a fallback value, so detection goes on without them.
 */
#include "engine/platform/system_info.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include "engine/platform/application.h"
#include "engine/platform/stored_settings.h"

#if __has_include(<unistd.h>)
#include <sys/utsname.h>
#include <unistd.h>
#define ZERUN_HAVE_POSIX 1
#endif

namespace engine {

namespace {

// Both the lookup and the write of a generated identifier use this key; changing it would give
// devices that rely on a kept identifier a new one.
constexpr std::string_view kDeviceIdKey = "DeviceUniqueIdentifier";
constexpr const char* kMachineIdFile = "/etc/machine-id";

std::string Trim(std::string text) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
  // base() of the reverse search is the position just after the last non-blank character.
  // All-blank text is already empty here, so nothing more is erased.
  text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
  return text;
}

std::optional<std::string> FirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  // An unreadable or empty file gives nullopt, while a file whose first line is blank gives an
  // empty string.
  if (!in || !std::getline(in, line)) return std::nullopt;
  return Trim(line);
}

bool IsHex(std::string_view text, std::size_t length) {
  return text.size() == length &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::string Hex128(std::uint64_t high, std::uint64_t low) {
  // Zero padding keeps the length at 32 even for small halves: 1 and 0xab give fifteen zeros and
  // 1, then fourteen zeros and ab. A shorter text would fail the IsHex check when the kept
  // identifier is read back.
  return fmt::format("{:016x}{:016x}", high, low);
}

std::string Generated() {
  std::random_device device;
  const auto next = [&] { return (static_cast<std::uint64_t>(device()) << 32) | device(); };
  const std::uint64_t high = next();
  return Hex128(high, next());
}

// The machine id must not leave the machine as it is, so it is mixed with the application's
// identifier into a value that names the pair without revealing the id.
std::string Derived(std::string_view machineId, std::string_view appIdentifier) {
  const std::hash<std::string_view> hash;
  const auto part = [&](std::string_view salt) {
    // The salt makes the two 64-bit halves differ for the same pair, and the newlines keep the
    // boundary between application and machine id part of the input. Changing either the salts or
    // this layout changes the derived identifiers.
    const std::string input = fmt::format("{}\n{}\n{}", salt, appIdentifier, machineId);
    return static_cast<std::uint64_t>(hash(input));
  };
  return Hex128(part("zerun device id 1"), part("zerun device id 2"));
}

// Linux-only facts; other platforms report what the portable parts can tell.
#if defined(__linux__)
std::string CpuInfoField(std::string_view name) {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // Names in this file are padded before the colon, so both sides are trimmed. The first match
    // wins, which is the first processor listed.
    if (Trim(line.substr(0, colon)) == name) return Trim(line.substr(colon + 1));
  }
  return {};
}

int ProcessorMHz() {
  if (auto khz = FirstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq")) {
    try {
      // The file holds kHz: 4700000 gives 4700 MHz. Text that is not a number throws and falls
      // through to the cpuinfo reading below.
      return static_cast<int>(std::stol(*khz) / 1000);
    } catch (const std::exception&) {
    }
  }
  try {
    const std::string mhz = CpuInfoField("cpu MHz");
    if (!mhz.empty()) return static_cast<int>(std::lround(std::stod(mhz)));
  } catch (const std::exception&) {
  }
  return 0;
}

std::string OsRelease() {
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    std::string value = line.substr(12);
    // Takes off one surrounding quote pair: "Some Linux" in quotes becomes Some Linux. The size
    // check keeps a lone quote character from being treated as a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
      value = value.substr(1, value.size() - 2);
    return value;
  }
  return {};
}

std::string Model() {
  const std::string vendor = FirstLine("/sys/devices/virtual/dmi/id/sys_vendor").value_or("");
  const std::string product = FirstLine("/sys/devices/virtual/dmi/id/product_name").value_or("");
  // Trimming removes the joining space when either part is missing; with both missing the result
  // is empty, which Detect() reports as "Unknown".
  return Trim(vendor + " " + product);
}
#else
std::string CpuInfoField(std::string_view) {
  return {};
}
int ProcessorMHz() {
  return 0;
}
std::string OsRelease() {
  return {};
}
std::string Model() {
  return {};
}
#endif

#if defined(__linux__)
constexpr const char* kPowerSupplyFolder = "/sys/class/power_supply";
#endif

struct InfoState {
  std::unique_ptr<SystemFacts> facts;
  // The identifier depends on the application and on its settings file.
  std::string identifier;
  // The application identifier and settings path that the cached identifier was resolved for; a
  // mismatch with the current pair forces a new resolution.
  std::string identifierFor;
};

InfoState& State() {
  static InfoState state;
  return state;
}

}  // namespace

std::string_view DeviceTypeName(DeviceType type) {
  switch (type) {
    case DeviceType::Handheld:
      return "Handheld";
    case DeviceType::Console:
      return "Console";
    case DeviceType::Desktop:
      return "Desktop";
    // Leaves the switch for the shared return, which also covers a value outside the enumerators.
    case DeviceType::Unknown:
      break;
  }
  return "Unknown";
}

SystemFacts SystemInfo::Detect() {
  SystemFacts facts;
  facts.deviceModel = Model();
  facts.deviceType = Application::IsMobilePlatform() ? DeviceType::Handheld : DeviceType::Desktop;
  facts.processorType = CpuInfoField("model name");
  if (facts.processorType.empty()) facts.processorType = CpuInfoField("Hardware");
  facts.processorCount = static_cast<int>(std::thread::hardware_concurrency());
  facts.processorFrequency = ProcessorMHz();
  std::string os = OsRelease();

#if defined(ZERUN_HAVE_POSIX)
  std::array<char, 256> host{};
  // The buffer starts zeroed and its last byte is withheld from the call, so a name cut to fit
  // still ends in a NUL.
  if (gethostname(host.data(), host.size() - 1) == 0) facts.deviceName = host.data();
  utsname names{};
  if (uname(&names) == 0) {
    const std::string kernel = fmt::format("{} {}", names.sysname, names.release);
    // Joins both sources as "Some Linux 12 (Linux 6.1.0)", or reports the kernel alone when there
    // is no release name.
    os = os.empty() ? kernel : fmt::format("{} ({})", os, kernel);
    if (facts.processorType.empty()) facts.processorType = names.machine;
  }
#if defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) {
    // Widened before multiplying, since the byte count can exceed a 32-bit long: 4194304 pages of
    // 4096 bytes give 16384 MB.
    facts.systemMemorySize = static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
  }
#endif
#endif

#if defined(__linux__)
  facts.batteryLevel = SystemInfo::ReadBatteryLevel(kPowerSupplyFolder);
#endif
  facts.operatingSystem = os;
  if (facts.deviceModel.empty()) facts.deviceModel = "Unknown";
  if (facts.processorType.empty()) facts.processorType = "Unknown";

  // Nothing is rendered: the engine runs on a null graphics device.
  facts.graphicsDeviceName = "Null Device";
  facts.graphicsDeviceVendor = "Zerun";
  facts.graphicsDeviceVersion = "Null 1.0";
  facts.graphicsDeviceType = "Null";
  facts.maxTextureSize = 8192;
  return facts;
}

float SystemInfo::ReadBatteryLevel(const std::filesystem::path& powerSupplyFolder) {
  std::error_code error;
  std::vector<std::filesystem::path> supplies;
  // With the error code overload, a folder that cannot be opened yields no entries, and the result
  // is then -1.
  for (const auto& entry : std::filesystem::directory_iterator(powerSupplyFolder, error)) {
    supplies.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes the choice among several batteries repeatable.
  std::sort(supplies.begin(), supplies.end());
  for (const std::filesystem::path& supply : supplies) {
    if (FirstLine(supply / "type").value_or("") != "Battery") continue;
    // A supply without a "present" file counts as present; only an explicit 0 rules it out.
    if (FirstLine(supply / "present").value_or("1") == "0") continue;
    try {
      // A missing capacity becomes empty text, on which stoi throws, so the search moves on to the
      // next supply. A reading of 57 returns 0.57; one outside 0 to 100 is passed over too.
      const int percent = std::stoi(FirstLine(supply / "capacity").value_or(""));
      if (percent >= 0 && percent <= 100) return static_cast<float>(percent) / 100.0f;
    } catch (const std::exception&) {
    }
  }
  return -1;
}

const SystemFacts& SystemInfo::Facts() {
  InfoState& state = State();
  // The returned reference points into this object, so it dangles once SetFacts() or ResetFacts()
  // replaces or drops the facts.
  if (!state.facts) state.facts = std::make_unique<SystemFacts>(Detect());
  return *state.facts;
}

void SystemInfo::SetFacts(SystemFacts facts) {
  State().facts = std::make_unique<SystemFacts>(std::move(facts));
}

void SystemInfo::ResetFacts() {
  // Clears only what is held in memory. An identifier kept in the stored settings survives and is
  // found again at the next resolution.
  InfoState& state = State();
  state.facts.reset();
  state.identifier.clear();
  state.identifierFor.clear();
}

bool SystemInfo::SupportsTextureFormat(TextureFormat format) {
  const auto& formats = Facts().supportedTextureFormats;
  return std::find(formats.begin(), formats.end(), format) != formats.end();
}

std::string SystemInfo::DeviceUniqueIdentifier() {
  const SystemFacts& facts = Facts();
  if (!facts.deviceUniqueIdentifier.empty()) return facts.deviceUniqueIdentifier;
  InfoState& state = State();
  const std::string key = Application::Identifier() + "\n" + Application::SettingsPath();
  if (state.identifier.empty() || state.identifierFor != key) {
    state.identifier =
        ResolveDeviceIdentifier(kMachineIdFile, Application::Identifier(), StoredSettings::Instance());
    // Recorded only after resolving succeeded, so an exception leaves the old pair in place and
    // the next call tries again.
    state.identifierFor = key;
  }
  return state.identifier;
}

std::string SystemInfo::ResolveDeviceIdentifier(const std::filesystem::path& machineIdFile,
                                                std::string_view appIdentifier, StoredSettings& settings) {
  // A machine id is 32 hex digits; an empty or "uninitialized" one is not yet an identity.
  if (const auto machineId = FirstLine(machineIdFile); machineId && IsHex(*machineId, 32)) {
    // Lower-cased first so that the same id written in capitals derives the same identifier.
    std::string lower = *machineId;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return Derived(lower, appIdentifier);
  }
  if (auto kept = settings.EngineValue(kDeviceIdKey); kept && IsHex(*kept, 32)) return *kept;
  std::string generated = Generated();
  settings.SetEngineValue(kDeviceIdKey, generated);
  return generated;
}

}  // namespace engine
