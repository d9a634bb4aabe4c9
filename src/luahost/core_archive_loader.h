// Zerun::Zerun: the core archive, packaged with the application, as a module loader.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "engine/bytes.h"
#include "storage/unzip.h"

namespace luahost {
class LuaEnvironment;
}

namespace Zerun {

// The core archive as opened for one Lua environment, held in memory whole, and the buffer its reads
// reuse. Each environment has its own, so closing one environment's archive leaves every other's open.
class CoreArchive {
 public:
  explicit CoreArchive(ZipArchive archive);

  // The unscrambled module stored under the name digest of `path`, or nothing; nothing once closed.
  std::optional<engine::Bytes> Load(const std::string& path);
  void Close();
  bool IsOpen() const { return zipArchive.has_value(); }

 private:
  std::optional<ZipArchive> zipArchive;
  // Entry name -> index, made once: a require asks for one name among many.
  std::unordered_map<std::string, std::size_t> entries;
  // Reused by every read, so a require allocates only the copy it returns.
  engine::Bytes ms;
};

class Zerun {
 public:
  Zerun() = delete;

  // Packaged-assets path of the core archive: "/a/" + the edition's 64-digit name + ".bundle".
  static std::string CoreArchivePath();

  // Opens the core archive from memory for `env` and adds its loader there, unless the Lua host is in
  // development mode or the archive is missing ("Code not loaded").
  static void OnLuaEnvCreate(luahost::LuaEnvironment& env, const std::string& dataPath);
  // The unscrambled module of `env`'s core archive stored under the name digest of `path`, or nothing.
  static std::optional<engine::Bytes> CodeLoader(luahost::LuaEnvironment& env, std::string& path);
  // Closes the core archive opened for `env`, and only that one.
  static void OnLuaEnvDestroy(luahost::LuaEnvironment& env);
  static bool IsArchiveOpen(const luahost::LuaEnvironment& env);

  static inline std::string sdkPath;
};

}  // namespace Zerun
