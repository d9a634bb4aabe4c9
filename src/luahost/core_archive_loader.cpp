#include "luahost/core_archive_loader.h"

#include "config/build_settings.h"
#include "engine/log.h"
#include "engine/platform/packaged_assets.h"
#include "luahost/lua_environment.h"
#include "luahost/lua_manager.h"
#include "storage/crypt.h"

namespace Zerun {

std::string Zerun::CoreArchivePath() {
  return "/a/" + std::string(build_settings::storage::coreArchiveName) + ".bundle";
}

void Zerun::OnLuaEnvCreate(luahost::LuaEnvironment& env, const std::string& dataPath) {
  sdkPath = dataPath + "/ThirdParty/Zerun/";
  engine::Log::Info("sdkPath: " + sdkPath);
  LuaManager* manager = LuaManager::Instance.Get();
  if (manager != nullptr && manager->dev) return;

  engine::PackagedAssets& assets = engine::PackagedAssets::Instance();
  std::string path = CoreArchivePath();
  if (!assets.Exists(path)) {
    engine::Log::Error("Code not loaded");
    return;
  }
  // A restart opens the archive again; the new one takes the old one's place.
  // Errors name the archive's file, which is what a developer looks at.
  zipArchive = ZipArchive::OpenMemory(assets.ReadAll(path),
                                      "core archive " + (assets.Root() / path.substr(1)).string());
  env.AddLoader([](std::string& name) { return CodeLoader(name); });
}

std::optional<engine::Bytes> Zerun::CodeLoader(std::string& path) {
  if (!zipArchive) return std::nullopt;
  std::optional<std::size_t> entry = zipArchive->Find(Crypt::CryptSHA256String(path));
  if (!entry) return std::nullopt;
  ms.clear();
  zipArchive->Read(*entry, ms);
  engine::Bytes module(ms.begin(), ms.end());
  Crypt::CryptBytesInPlace(module);
  return module;
}

void Zerun::OnLuaEnvDestroy() {
  zipArchive.reset();
}

}  // namespace Zerun
