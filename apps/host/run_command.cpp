// zerun-host run: boots the packaged game like a phone and plays it with the clock.
#include <cstdio>
#include <filesystem>

#include "engine/platform/application.h"
#include "engine/world.h"
#include "host/boot_scene.h"
#include "host/commands.h"
#include "host/host_exports.h"
#include "host/real_clock.h"
#include "lua/error.h"
#include "luahost/lua_manager.h"

namespace host {

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;

engine::AppConfig Paths(const RunOptions& options) {
  namespace fs = std::filesystem;
  fs::path assets = fs::absolute(options.assets);
  fs::path data = options.data.empty() ? assets.parent_path() / "data" : fs::absolute(options.data);
  engine::AppConfig config;
  config.packagedAssetsPath = assets;
  config.dataPath = data / "files";
  config.settingsPath = data / "settings" / "settings.db";
  config.applicationDataPath = data;
  return config;
}

}  // namespace

int RunGame(const RunOptions& options) {
  engine::Application::Configure(Paths(options));
  RegisterAllLuaExports();
  RegisterAllSceneTypes();
  engine::World world;
  BootScene scene = BuildBootScene(world);
  world.SetFocus(true);

  try {
    scene.luaManager.Initialize();
  } catch (const lua::Error& error) {
    std::fprintf(stderr, "zerun-host: the game did not start: %s\n%s\n", error.Message().c_str(),
                 error.Traceback().c_str());
    return 1;
  }

  RealClock clock;
  for (long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
    if (engine::Application::QuitRequested()) break;
    clock.WaitFor(kFrameSeconds);
    world.Step(clock.NextFrame());
  }

  // Leaving as a phone app does: to the background, then gone.
  world.SetPaused(true);
  world.SetFocus(false);
  world.DestroyImmediate(scene.luaManager.GetSceneObject());
  std::fflush(stdout);
  return engine::Application::ExitCode();
}

}  // namespace host
