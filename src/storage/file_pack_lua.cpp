#include <optional>
#include <string>

#include "lua/exports.h"
#include "storage/file_pack.h"
#include "storage/storage_lua.h"

// A pack is built from Lua like any host object: local pack = Host.FilePack(); pack:Pack(path, alias);
// pack:Save(dest). Unpack answers a table of name to the still scrambled bytes.
void RegisterFilePackLua(lua::Exports& exports) {
  exports.Class<FilePack>("FilePack")
      .SharedConstructor<>()
      .Method("Pack",
              [](FilePack& pack, const std::string& filename, const std::optional<std::string>& alias) {
                pack.Pack(filename, alias.value_or(""));
              },
              {"filename", "alias"})
      .Method("Save", &FilePack::Save, {"dest"})
      .Static("Unpack",
              [](const engine::Bytes& packFile) {
                FilePack::FileMap result;
                FilePack::Unpack(packFile, result);
                return result;
              },
              {"packFile"});
}
