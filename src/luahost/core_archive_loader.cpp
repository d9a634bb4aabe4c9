/*
 * Serves Lua modules from an encrypted archive held by each environment. OnLuaEnvCreate opens the
 * archive from the packaged assets, hands it to the environment and registers a loader; each load
 * then goes through CodeLoader to CoreArchive::Load, which finds, reads and decrypts one entry.
 * OnLuaEnvDestroy closes the archive, after which loads find nothing.
 */
#include "luahost/core_archive_loader.h"

#include <memory>

#include "config/build_settings.h"
#include "engine/log.h"
#include "engine/platform/packaged_assets.h"
#include "luahost/lua_environment.h"
#include "luahost/lua_manager.h"
#include "storage/crypt.h"

namespace Zerun {

// The first entry of a name is the one found, as the archive's own lookup would.
CoreArchive::CoreArchive(ZipArchive archive) : zipArchive(std::move(archive)) {
  const std::size_t count = zipArchive->EntryCount();
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) entries.emplace(zipArchive->EntryName(i), i);
}

std::optional<engine::Bytes> CoreArchive::Load(const std::string& path) {
  if (!zipArchive) return std::nullopt;
  // Entry names are matched against the hash of the path, so an entry stored under its plain path
  // is not found.
  auto entry = entries.find(Crypt::CryptSHA256String(path));
  if (entry == entries.end()) return std::nullopt;
  ms.clear();
  zipArchive->Read(entry->second, ms);
  // Decryption changes the bytes in place, so it works on a copy and leaves the shared buffer ms
  // alone.
  engine::Bytes module(ms.begin(), ms.end());
  Crypt::CryptBytesInPlace(module);
  return module;
}

void CoreArchive::Close() {
  zipArchive.reset();
  entries = {};
  ms = engine::Bytes();
}

std::string Zerun::CoreArchivePath() {
  return "/a/" + std::string(build_settings::storage::coreArchiveName) + ".bundle";
}

void Zerun::OnLuaEnvCreate(luahost::LuaEnvironment& env, const std::string& dataPath) {
  sdkPath = dataPath + "/ThirdParty/Zerun/";
  engine::Log::Info("sdkPath: " + sdkPath);
  LuaManager* manager = LuaManager::Instance.Get();
  // In dev mode sdkPath is set, but neither archive nor loader is installed.
  if (manager != nullptr && manager->dev) return;

  engine::PackagedAssets& assets = engine::PackagedAssets::Instance();
  std::string path = CoreArchivePath();
  if (!assets.Exists(path)) {
    engine::Log::Error("Code not loaded");
    return;
  }
  // Every Initialize opens the archive again, for its own environment. Errors name the archive's file,
  // which is what a developer looks at.
  env.SetCoreArchive(std::make_unique<CoreArchive>(ZipArchive::OpenMemory(
      assets.ReadAll(path), "core archive " + (assets.Root() / path.substr(1)).string())));
  // The loader holds env by reference, so it must not be called after env is gone; it asks for the
  // archive on every call.
  env.AddLoader([&env](std::string& name) { return CodeLoader(env, name); });
}

std::optional<engine::Bytes> Zerun::CodeLoader(luahost::LuaEnvironment& env, std::string& path) {
  CoreArchive* archive = env.CoreArchive();
  return archive ? archive->Load(path) : std::nullopt;
}

void Zerun::OnLuaEnvDestroy(luahost::LuaEnvironment& env) {
  if (CoreArchive* archive = env.CoreArchive()) archive->Close();
}

bool Zerun::IsArchiveOpen(const luahost::LuaEnvironment& env) {
  const CoreArchive* archive = env.CoreArchive();
  return archive != nullptr && archive->IsOpen();
}

}  // namespace Zerun
