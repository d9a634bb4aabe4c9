// The Lua host's two hot paths against plain Lua doing the same work: require from the core archive,
// and a frame of registered update functions.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/lua/engine_lua.h"
#include "engine/platform/application.h"
#include "engine/world.h"
#include "lua/exports.h"
#include "lua/protected_call.h"
#include "luahost/core_archive_loader.h"
#include "luahost/lua_environment.h"
#include "luahost/lua_manager.h"
#include "luahost/luahost_lua.h"
#include "luahost/persistent_loader.h"
#include "publish/publisher.h"
#include "storage/crypt.h"
#include "support/ratio_reporter.h"

namespace fs = std::filesystem;

namespace {

constexpr int kModules = 1000;
constexpr int kUpdates = 1000;
// A fresh environment's first rounds grow its heap, string table and registry: those are not what is
// compared, and would weigh on whichever benchmark runs first. They run before the timing.
constexpr int kWarmUpRounds = 3;

std::string ModuleName(int i) {
  return "Game.Modules.m" + std::to_string(i);
}
std::string ModuleSource(int i) {
  return "local M = { id = " + std::to_string(i) + " }\nfunction M.value() return M.id * 2 end\nreturn M\n";
}

// A packaged assets folder with 1,000 small modules and an empty writable data folder.
struct Folders {
  fs::path root = fs::temp_directory_path() / ("zerun-bench-" + std::to_string(::getpid()));
  fs::path busyDataPath = root / "busy-data" / "files";
  Folders() {
    fs::remove_all(root);
    for (int i = 0; i < kModules; ++i) {
      // Appended rather than "m" + ...: GCC 12 warns falsely about that concatenation in release builds.
      std::string leaf = "m";
      leaf += std::to_string(i);
      leaf += ".lua";
      fs::path file = root / "lua" / "Game" / "Modules" / leaf;
      fs::create_directories(file.parent_path());
      std::ofstream(file) << ModuleSource(i);
    }
    publish::WritePackagedAssets(publish::CollectModules(root / "lua"), root / "assets");
    engine::AppConfig config;
    config.packagedAssetsPath = root / "assets";
    config.dataPath = root / "data" / "files";
    config.settingsPath = root / "data" / "settings" / "settings.db";
    config.applicationDataPath = root / "data";
    fs::create_directories(config.dataPath);
    // A data folder as a later start finds it: 1,000 downloaded code files, none of them a module that
    // is required here, and a catalogue.
    fs::create_directories(busyDataPath / "s");
    fs::create_directories(busyDataPath / "manifests");
    for (int i = 0; i < kModules; ++i) {
      std::ofstream(busyDataPath / "s" / Crypt::CryptSHA256String("Game.Other.m" + std::to_string(i))) << "x";
    }
    std::ofstream(busyDataPath / "manifests" / Crypt::CryptSHA256String("catalogue")) << "x";
    engine::Application::Configure(config);
    engine::Log::SetConsole(false);
  }
  ~Folders() { fs::remove_all(root); }
};

Folders& TheFolders() {
  static Folders folders;
  return folders;
}

constexpr const char* kRequireAll = R"(
  local names = {}
  for i = 0, 999 do names[#names + 1] = "Game.Modules.m" .. i end
  function requireAll()
    local loaded = package.loaded
    for i = 1, #names do loaded[names[i]] = nil end
    for i = 1, #names do require(names[i]) end
  end
)";

enum class Loaders { CoreArchive, Host, HostBesideDownloadedFiles, HostLookingAtTheDisk };

void RequireThrough(benchmark::State& state, Loaders loaders) {
  TheFolders();
  luahost::LuaEnvironment env;
  switch (loaders) {
    case Loaders::CoreArchive:
      Zerun::Zerun::OnLuaEnvCreate(env, engine::Application::ApplicationDataPath());
      break;
    case Loaders::Host:
      LuaManager::AddModuleLoaders(env);
      break;
    case Loaders::HostBesideDownloadedFiles:
      luahost::AddPersistentLoader(env, TheFolders().busyDataPath);
      Zerun::Zerun::OnLuaEnvCreate(env, engine::Application::ApplicationDataPath());
      break;
    case Loaders::HostLookingAtTheDisk:
      env.AddLoader([](std::string& name) { return LuaManager::PersistentLoader(name); });
      Zerun::Zerun::OnLuaEnvCreate(env, engine::Application::ApplicationDataPath());
      break;
  }
  env.DoString(kRequireAll);
  lua_State* L = env.L();
  auto requireAll = [L] {
    lua_getglobal(L, "requireAll");
    lua::ProtectedCall(L, 0, 0);
  };
  for (int round = 0; round < kWarmUpRounds; ++round) requireAll();
  for (auto _ : state) requireAll();
  state.SetItemsProcessed(state.iterations() * kModules);
}

void BM_RequireFromCoreArchive(benchmark::State& state) {
  RequireThrough(state, Loaders::CoreArchive);
}
BENCHMARK(BM_RequireFromCoreArchive)->Unit(benchmark::kMicrosecond);

// As Initialize installs them: the persistent loader with its folder listings, then the core archive.
void BM_RequireThroughHostLoaders(benchmark::State& state) {
  RequireThrough(state, Loaders::Host);
}
BENCHMARK(BM_RequireThroughHostLoaders)->Unit(benchmark::kMicrosecond);

void BM_RequireThroughHostLoadersBesideDownloadedFiles(benchmark::State& state) {
  RequireThrough(state, Loaders::HostBesideDownloadedFiles);
}
BENCHMARK(BM_RequireThroughHostLoadersBesideDownloadedFiles)->Unit(benchmark::kMicrosecond);

// The persistent loader looking for each candidate file on the disk, as it did before the listings.
void BM_RequireThroughHostLoadersLookingAtTheDisk(benchmark::State& state) {
  RequireThrough(state, Loaders::HostLookingAtTheDisk);
}
BENCHMARK(BM_RequireThroughHostLoadersLookingAtTheDisk)->Unit(benchmark::kMicrosecond);

void BM_LoadBufferFromMemory(benchmark::State& state) {
  std::vector<std::string> sources;
  std::vector<std::string> names;
  for (int i = 0; i < kModules; ++i) {
    sources.push_back(ModuleSource(i));
    std::string& name = names.emplace_back("@");
    name += ModuleName(i);
  }
  luahost::LuaEnvironment env;
  lua_State* L = env.L();
  auto loadAll = [&] {
    for (int i = 0; i < kModules; ++i) {
      lua::LoadBuffer(L, sources[i].data(), sources[i].size(), names[i].c_str());
      lua::ProtectedCall(L, 0, 0);
    }
  };
  for (int round = 0; round < kWarmUpRounds; ++round) loadAll();
  for (auto _ : state) loadAll();
  state.SetItemsProcessed(state.iterations() * kModules);
}
BENCHMARK(BM_LoadBufferFromMemory)->Unit(benchmark::kMicrosecond);

// An entry module that registers 1,000 distinct update functions and keeps them for the plain loop.
constexpr const char* kUpdateEntry = R"(
  function LuaUpdate() end
  function LuaFixedUpdate() end
  function LuaLateUpdate() end
  function LuaDestroy() end
  function LuaOnApplicationFocus() end
  function LuaOnApplicationPause() end
  function CreateLuaComponentByName() end
  function CreateLuaComponentByType() end
  acc = 0
  fns = {}
  for i = 1, 1000 do
    local f = function(dt) acc = acc + dt end
    fns[i] = f
    Host.LuaManager.Instance:RegisterUpdate(f)
  end
  function plainLoop(dt)
    for i = 1, #fns do fns[i](dt) end
  end
)";

struct UpdateWorld {
  engine::World world;
  LuaManager* manager;
  UpdateWorld() {
    TheFolders();
    static bool registered = false;
    if (!registered) {
      lua::HostExports().Register(&RegisterEngineLua);
      lua::HostExports().Register(&RegisterLuaHostLua);
      registered = true;
    }
    fs::path entry =
        fs::path(engine::Application::DataPath()) / "s" / Crypt::CryptSHA256String("Application.init");
    fs::create_directories(entry.parent_path());
    std::string source = kUpdateEntry;
    engine::Bytes bytes = Crypt::CryptBytes(engine::Bytes(source.begin(), source.end()));
    std::ofstream(entry, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    world.Time().SetFixedDeltaTime(1.0f);  // no physics steps in a frame of 1/60 s
    manager = &world.CreateSceneObject("Lua Manager").AddComponent<LuaManager>();
    manager->dev = true;
    manager->Initialize();
    world.Step(1.0f / 60);  // Start and the first tick are behind us
  }
};

void BM_FrameWith1000RegisteredUpdates(benchmark::State& state) {
  UpdateWorld updates;
  for (auto _ : state) updates.world.Step(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * kUpdates);
}
BENCHMARK(BM_FrameWith1000RegisteredUpdates)->Unit(benchmark::kMicrosecond);

void BM_PlainLuaLoopOver1000Functions(benchmark::State& state) {
  UpdateWorld updates;
  lua_State* L = updates.manager->LuaEnvironment()->L();
  for (auto _ : state) {
    lua_getglobal(L, "plainLoop");
    lua_pushnumber(L, 1.0 / 60);
    lua::ProtectedCall(L, 1, 0);
  }
  state.SetItemsProcessed(state.iterations() * kUpdates);
}
BENCHMARK(BM_PlainLuaLoopOver1000Functions)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The folders are written before any timing starts, and on the disk, so that writing them back does
  // not slow down whichever benchmark happens to run first.
  TheFolders();
  ::sync();
  return bench_support::RunWithRatios(
      argc, argv,
      {{"require 1,000 modules: core archive loader / loadbuffer", "BM_RequireFromCoreArchive",
        "BM_LoadBufferFromMemory", "reported"},
       {"require 1,000 modules: host loaders (persistent first) / loadbuffer", "BM_RequireThroughHostLoaders",
        "BM_LoadBufferFromMemory", "target <= 2"},
       {"the same beside 1,000 downloaded files of other modules / loadbuffer",
        "BM_RequireThroughHostLoadersBesideDownloadedFiles", "BM_LoadBufferFromMemory", "reported"},
       {"require 1,000 modules: host loaders, every candidate looked at on the disk / loadbuffer",
        "BM_RequireThroughHostLoadersLookingAtTheDisk", "BM_LoadBufferFromMemory", "reported"},
       {"frame with 1,000 registered updates / plain Lua loop", "BM_FrameWith1000RegisteredUpdates",
        "BM_PlainLuaLoopOver1000Functions", "target <= 1.3"}});
}
