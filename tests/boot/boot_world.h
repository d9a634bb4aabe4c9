// Test fixture of the boot road: a world stepped by hand over an application in a temporary folder,
// a device whose language the test chooses, and the log captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "boot/game_core_config.h"
#include "boot/game_text.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/screen.h"
#include "engine/platform/stored_settings.h"
#include "engine/world.h"
#include "platform/platform_interface.h"
#include "support/temp_dir.h"

namespace boot_test {

// A device of a chosen language and country, with a fixed identifier.
struct Device final : Plexa::PlatformInterface {
  std::string language = "en";
  std::string country = "US";
  std::string Language() override { return language; }
  std::string Country() override { return country; }
  std::string AndroidID() override { return "0123abcd"; }
};

class BootWorld : public ::testing::Test {
 protected:
  BootWorld() {
    engine::AppConfig config;
    config.dataPath = dir.Path() / "data" / "files";
    config.settingsPath = dir.Path() / "data" / "settings.db";
    config.packagedAssetsPath = dir.Path() / "assets";
    config.applicationDataPath = dir.Path() / "data";
    std::filesystem::create_directories(config.packagedAssetsPath);
    engine::Application::Configure(config);
    engine::Screen::Reset();
    auto owned = std::make_unique<Device>();
    device = owned.get();
    previous = Plexa::PlatformInterface::SetInstance(std::move(owned));
  }
  ~BootWorld() override {
    Plexa::PlatformInterface::SetInstance(std::move(previous));
    engine::StoredSettings::CloseInstance();
    GameText::LuaLocale.reset();
    GameCoreConfig::tag.clear();
    GameCoreConfig::UrlJson.clear();
    GameCoreConfig::PackageCustomString.clear();
  }

  // Frames of dt seconds; dt is a power of two so that the times add up exactly.
  void Step(int frames = 1, float dt = 1.0f / 64) {
    for (int i = 0; i < frames; ++i) world.Step(dt);
  }
  void StepFor(float seconds, float dt = 1.0f / 64) {
    for (float passed = 0; passed < seconds; passed += dt) world.Step(dt);
  }
  std::filesystem::path DataPath() const { return engine::Application::DataPath(); }

  test_support::TempDir dir;
  engine::LogCapture log;
  Device* device = nullptr;  // the installed one
  std::unique_ptr<Plexa::PlatformInterface> previous;
  // Last, so that it goes first, while the folder is still there.
  engine::World world;
};

}  // namespace boot_test
