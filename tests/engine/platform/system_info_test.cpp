/*
 * Checks the engine's facts about the device: where its identifier comes from, what detection
 * reports, how the battery is read, and how facts set by hand replace detected ones. Files a test
 * needs live in a temporary directory of its own, and their paths are handed to the function under
 * test, so made-up machine ids and power supplies can stand in for real ones. Facts and
 * application configuration are shared by the whole process, so the fixture puts both back after
 * each test.
 */
#include "engine/platform/system_info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "engine/platform/application.h"
#include "engine/platform/stored_settings.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

// The first half is lower case on purpose: identifiers are lower-case hex, so only that half could
// be recognised if the id were copied through.
constexpr const char* kMachineId = "0123456789abcdef0123456789ABCDEF";

class SystemInfoTest : public ::testing::Test {
 protected:
  SystemInfoTest() {
    // Two random numbers in the name keep test processes running at the same time out of each
    // other's directory.
    std::random_device random;
    base_ = fs::temp_directory_path() /
            ("zerun-sysinfo-test-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(base_);
  }
  // Undoes the process-wide state first, so that the next test starts from detected facts and a
  // default configuration.
  ~SystemInfoTest() override {
    SystemInfo::ResetFacts();
    Application::Configure(AppConfig{});
    // The overload with an error code does not throw; an exception leaving a destructor would end
    // the whole test run.
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }
  // The temporary stream is closed at the end of its statement, so the content is on disk before
  // the path is returned.
  fs::path WriteMachineId(const std::string& content) {
    const fs::path file = base_ / "machine-id";
    std::ofstream(file) << content;
    return file;
  }

  fs::path base_;
};

TEST_F(SystemInfoTest, IdentifierFromTheMachineIdIsStableAndHidesIt) {
  StoredSettings settings(base_ / "settings.db");
  const fs::path machineId = WriteMachineId(std::string(kMachineId) + "\n");

  const std::string id = SystemInfo::ResolveDeviceIdentifier(machineId, "com.zerun.puzzle", settings);
  EXPECT_THAT(id, MatchesRegex("[0-9a-f]{32}"));
  EXPECT_EQ(SystemInfo::ResolveDeviceIdentifier(machineId, "com.zerun.puzzle", settings), id);
  EXPECT_THAT(id, Not(HasSubstr("0123456789abcdef")));
  // The application's name goes into the identifier, so two applications on one machine cannot be
  // matched by it.
  EXPECT_NE(SystemInfo::ResolveDeviceIdentifier(machineId, "com.other.app", settings), id);
  // Nothing to keep: the machine id gives the same answer after the settings are gone.
  EXPECT_FALSE(settings.EngineValue("DeviceUniqueIdentifier").has_value());

  StoredSettings fresh(base_ / "fresh.db");
  EXPECT_EQ(SystemInfo::ResolveDeviceIdentifier(machineId, "com.zerun.puzzle", fresh), id);
}

TEST_F(SystemInfoTest, WithoutAUsableMachineIdAGeneratedIdentifierIsKept) {
  const fs::path file = base_ / "settings.db";
  for (const fs::path& machineId : {base_ / "no-such-file", WriteMachineId(""),
                                    WriteMachineId("uninitialized\n"), WriteMachineId("0123")}) {
    // Without this, a round would find the identifier kept by the round before and generate none.
    fs::remove(file);
    std::string id;
    {
      // Lives only in this block, so that `reopened` below has to find the identifier in the file,
      // not in this object.
      StoredSettings settings(file);
      id = SystemInfo::ResolveDeviceIdentifier(machineId, "com.zerun.puzzle", settings);
      EXPECT_THAT(id, MatchesRegex("[0-9a-f]{32}")) << machineId;
      EXPECT_EQ(SystemInfo::ResolveDeviceIdentifier(machineId, "com.zerun.puzzle", settings), id)
          << machineId;
      // Clearing the game's settings must not turn this into a new device.
      settings.DeleteAll();
    }
    StoredSettings reopened(file);
    EXPECT_EQ(SystemInfo::ResolveDeviceIdentifier(machineId, "com.zerun.puzzle", reopened), id) << machineId;
  }

  // Same application and no machine id, but two empty stores: the generated identifiers must
  // differ, so they cannot be derived from the name alone.
  StoredSettings first(base_ / "first.db");
  StoredSettings second(base_ / "second.db");
  EXPECT_NE(SystemInfo::ResolveDeviceIdentifier(base_ / "none", "app", first),
            SystemInfo::ResolveDeviceIdentifier(base_ / "none", "app", second));
}

TEST_F(SystemInfoTest, DetectedFactsArePlausible) {
  // Reads the real machine, so the checks are bounds, not exact values.
  const SystemFacts facts = SystemInfo::Detect();
  EXPECT_GE(facts.processorCount, 1);
  EXPECT_FALSE(facts.processorType.empty());
  EXPECT_FALSE(facts.operatingSystem.empty());
  EXPECT_FALSE(facts.deviceModel.empty());
  // Megabytes: more than a phone's smallest, less than a petabyte of bytes miscounted.
  EXPECT_GT(facts.systemMemorySize, 256);
  // 64 * 1024 * 1024 megabytes are 64 TiB. A machine of 1 GiB reported in bytes would give
  // 1073741824 and fail here.
  EXPECT_LT(facts.systemMemorySize, 64 * 1024 * 1024);
  EXPECT_EQ(facts.deviceType, DeviceType::Desktop);
  EXPECT_FALSE(facts.graphicsDeviceName.empty());
  // -1 stands for no battery; otherwise the level is a fraction, not a percentage.
  EXPECT_TRUE(facts.batteryLevel == -1 || (facts.batteryLevel >= 0 && facts.batteryLevel <= 1));
}

TEST_F(SystemInfoTest, TheBatteryLevelIsTheFirstPresentBatterysCapacity) {
  // Lays out one supply as a directory of small files. With `present` left null no such file is
  // written, and the battery still counts, as BAT1 shows below.
  const auto supply = [&](const std::string& name, const std::string& type, const std::string& capacity,
                          const char* present = nullptr) {
    fs::create_directories(base_ / name);
    std::ofstream(base_ / name / "type") << type << "\n";
    std::ofstream(base_ / name / "capacity") << capacity << "\n";
    if (present != nullptr) std::ofstream(base_ / name / "present") << present << "\n";
  };
  EXPECT_EQ(SystemInfo::ReadBatteryLevel(base_ / "none"), -1);
  supply("AC", "Mains", "100");
  supply("BAT0", "Battery", "80", "0");
  // Mains power is no battery, and BAT0 says 0 in `present`, so its 80 is passed over.
  EXPECT_EQ(SystemInfo::ReadBatteryLevel(base_), -1);
  supply("BAT1", "Battery", "57");
  supply("BAT2", "Battery", "20");
  // BAT0 is absent, so BAT1 is first: 57 / 100 = 0.57. BAT2's 20 is neither preferred nor averaged
  // in.
  EXPECT_FLOAT_EQ(SystemInfo::ReadBatteryLevel(base_), 0.57f);
}

TEST_F(SystemInfoTest, SetFactsOverrideDetection) {
  SystemFacts facts;
  facts.deviceModel = "Test Phone";
  facts.deviceType = DeviceType::Handheld;
  facts.deviceUniqueIdentifier = "fixed-id";
  facts.systemMemorySize = 3072;
  facts.supportedTextureFormats = {TextureFormat::Astc4x4, TextureFormat::Astc12x12};
  SystemInfo::SetFacts(facts);

  EXPECT_EQ(SystemInfo::DeviceModel(), "Test Phone");
  EXPECT_EQ(SystemInfo::GetDeviceType(), DeviceType::Handheld);
  EXPECT_EQ(SystemInfo::SystemMemorySize(), 3072);
  EXPECT_EQ(SystemInfo::DeviceUniqueIdentifier(), "fixed-id");
  EXPECT_TRUE(SystemInfo::SupportsTextureFormat(TextureFormat::Astc12x12));
  // 6x6 lies between the two formats listed, so support has to come from the list itself, not from
  // a range.
  EXPECT_FALSE(SystemInfo::SupportsTextureFormat(TextureFormat::Astc6x6));

  SystemInfo::ResetFacts();
  EXPECT_NE(SystemInfo::DeviceModel(), "Test Phone");
}

TEST_F(SystemInfoTest, DeviceIdentifierFollowsTheConfiguredApplication) {
  AppConfig config;
  config.dataPath = base_ / "files";
  config.settingsPath = base_ / "one.db";
  Application::Configure(config);
  const std::string id = SystemInfo::DeviceUniqueIdentifier();
  EXPECT_THAT(id, MatchesRegex("[0-9a-f]{32}"));
  EXPECT_EQ(SystemInfo::DeviceUniqueIdentifier(), id);

  config.identifier = "com.other.app";
  Application::Configure(config);
  // The new configuration keeps one.db. Without a machine id the identifier kept there would be
  // returned for both applications, so a difference can be expected only where the file exists.
  if (fs::exists("/etc/machine-id")) {
    EXPECT_NE(SystemInfo::DeviceUniqueIdentifier(), id);
  }
}

}  // namespace
}  // namespace engine
