#include "engine/lua/engine_lua.h"

#include <unistd.h>

#include <optional>
#include <string>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/data_asset.h"
#include "engine/component.h"
#include "engine/log.h"
#include "engine/lua/engine_lua_parts.h"
#include "engine/object.h"
#include "engine/platform/application.h"
#include "engine/time.h"
#include "engine/ui/font.h"
#include "lua/exports.h"

void RegisterEngineLua(lua::Exports& exports) {
  using engine::Application;
  using engine::Time;

  exports.StaticClass("Application")
      .Static("Quit", [](std::optional<int> code) { Application::Quit(code.value_or(0)); })
      .Static("DataPath", &Application::DataPath)
      .Static("PackagedAssetsPath", &Application::PackagedAssetsPath)
      .Static("ApplicationDataPath", &Application::ApplicationDataPath)
      .StaticProperty("isMobilePlatform", &Application::IsMobilePlatform)
      // Whether the process's standard output is a terminal, for Lua that colours what it prints; the
      // Lua runtime itself cannot tell. Never on a phone, whose standard output goes nowhere.
      .Static("IsOutputTerminal", [] { return isatty(STDOUT_FILENO) == 1; })
      .Static("GetCommandLineArgs", [] { return Application::CommandLineArgs(); });

  exports.StaticClass("Time")
      .StaticProperty("deltaTime", &Time::DeltaTime)
      .StaticProperty("unscaledDeltaTime", &Time::UnscaledDeltaTime)
      .StaticProperty("time", &Time::CurrentTime)
      .StaticProperty("realtimeSinceStartup", &Time::RealtimeSinceStartup)
      .StaticProperty("frameCount", &Time::FrameCount)
      .StaticProperty("timeScale", &Time::TimeScale, &Time::SetTimeScale);

  exports.StaticClass("Debug")
      .Static("Log", &engine::Log::Info)
      .Static("LogWarning", &engine::Log::Warning)
      .Static("LogError", &engine::Log::Error);

  exports.Class<engine::Object>("Object")
      .Property("name", &engine::Object::Name, &engine::Object::SetName)
      .Method("GetInstanceID", [](const engine::Object& o) { return static_cast<lua_Integer>(o.Id()); });

  // SceneObject, Component and Transform, with scene files.
  engine_lua::RegisterSceneLua(exports);

  // Fonts cross as engine objects; the Lua code hands them on to texts.
  exports.Class<engine::Font, engine::Object>("Font");

  exports.Class<engine::Behaviour, engine::Component>("Behaviour")
      .Property("enabled", &engine::Behaviour::Enabled, &engine::Behaviour::SetEnabled)
      .Property("isActiveAndEnabled", &engine::Behaviour::IsActiveAndEnabled);

  // Bundles come from Host.AssetBundleHelper; their assets are loaded by name.
  exports.Class<engine::AssetBundle, engine::Object>("AssetBundle")
      .Static("GetAllLoadedAssetBundles", &engine::AssetBundle::GetAllLoadedAssetBundles)
      .Method("GetAllAssetNames", &engine::AssetBundle::GetAllAssetNames)
      .Method("Contains", &engine::AssetBundle::Contains)
      .Method("LoadAsset", &engine::AssetBundle::LoadAsset)
      .Method("Unload", &engine::AssetBundle::Unload);

  exports.Class<engine::DataAsset, engine::Object>("DataAsset")
      .Property("bytes", &engine::DataAsset::GetBytes)
      .Property("text", &engine::DataAsset::GetText);

  engine_lua::RegisterMathLua(exports);
  engine_lua::RegisterUiLua(exports);
}
