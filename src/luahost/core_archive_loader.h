// Zerun::Zerun: the core archive, packaged with the application, as a module loader.
#pragma once

#include <optional>
#include <string>

#include "engine/bytes.h"
#include "storage/unzip.h"

namespace luahost {
class LuaEnvironment;
}

namespace Zerun {

class Zerun {
 public:
  Zerun() = delete;

  // Packaged-assets path of the core archive: "/a/" + the edition's 64-digit name + ".bundle".
  static std::string CoreArchivePath();

  // Opens the core archive from memory and adds its loader to `env`, unless the Lua host is in
  // development mode or the archive is missing ("Code not loaded").
  static void OnLuaEnvCreate(luahost::LuaEnvironment& env, const std::string& dataPath);
  // The unscrambled module stored under the name digest of `path`, or nothing.
  static std::optional<engine::Bytes> CodeLoader(std::string& path);
  static void OnLuaEnvDestroy();
  static bool IsArchiveOpen() { return zipArchive.has_value(); }

  static inline std::string sdkPath;

 private:
  static inline std::optional<ZipArchive> zipArchive;
  // Reused by every archive read, so a require allocates only the copy it returns.
  static inline engine::Bytes ms;
};

}  // namespace Zerun
